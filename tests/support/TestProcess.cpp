#include "support/TestProcess.h"

#include <QtGlobal>
#include <cstdio>
#include <ctime>

namespace testsupport {

TestProcess::TestProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "UTC");
        tzset();
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        if (m_runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        else
            std::fprintf(stderr, "no private runtime folder: %s\n", qPrintable(m_runtime.errorString()));
    }
}

} // namespace testsupport
