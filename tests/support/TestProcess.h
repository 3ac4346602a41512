#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <optional>

namespace testsupport {

// The environment every test binary sets up before its application object: Qt offscreen, the time
// zone pinned (results must not depend on the machine's zone), a runtime folder of its own, created
// 0700 and removed at the end, rather than the shared temporary folder, and a configuration folder
// of its own (XDG_CONFIG_HOME), so that what Qt keeps there (the file dialogs' history in
// QtProject.conf) never goes into the user's. Other variables already set are kept, so that a run
// may choose them; the configuration folder is always the test's own.
class TestProcess {
public:
    TestProcess();

private:
    std::optional<QTemporaryDir> m_runtime;
    QTemporaryDir m_config{QDir::tempPath() + QStringLiteral("/palvenora-config-XXXXXX")};
};

} // namespace testsupport
