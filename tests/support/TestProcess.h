#pragma once

#include <QDir>
#include <QTemporaryDir>

namespace testsupport {

// The environment every test binary sets up before its application object: Qt offscreen, the time
// zone pinned (results must not depend on the machine's zone), and a runtime folder of its own,
// created 0700 and removed at the end, rather than the shared temporary folder. Variables already
// set are kept, so that a run may choose them.
class TestProcess {
public:
    TestProcess();

private:
    QTemporaryDir m_runtime{QDir::tempPath() + QStringLiteral("/palvenora-runtime-XXXXXX")};
};

} // namespace testsupport
