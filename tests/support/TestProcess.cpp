/*
 * Prepares the process environment before any Qt application object exists. It sets only variables
 * left empty, except the configuration folder, which is always the test's own.
 */
#include "support/TestProcess.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace testsupport {

TestProcess::TestProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "UTC");
        // tzset makes the C library reread TZ, so local-time conversions use UTC from here on.
        tzset();
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Created only when no runtime folder is set. Because the member lives as long as the
        // object, the folder stays for the whole run.
        m_runtime.emplace(QDir::tempPath() + QStringLiteral("/palvenora-runtime-XXXXXX"));
        if (m_runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        else
            std::fprintf(stderr, "no private runtime folder: %s\n", qPrintable(m_runtime->errorString()));
    }
    if (m_config.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    } else {
        // Better no test than one that writes the user's configuration.
        std::fprintf(stderr, "no private configuration folder: %s\n", qPrintable(m_config.errorString()));
        std::exit(1);
    }
}

} // namespace testsupport
