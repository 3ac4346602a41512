#include "core/settings/OpenSettingsFile.h"

#include "core/database/FileFaultAt.h"
#include "core/logs/ErrLog.h"

#include <utility>

namespace core {

namespace {

struct Judged {
    QString path; // empty until judged at this start
    std::optional<FileFault> fault;
};

Judged &judged()
{
    static Judged state;
    return state;
}

} // namespace

void JudgeSettingsFile(const QString &path)
{
    Judged &state = judged();
    if (state.path == path)
        return; // the first look counts: a write since has made the file owner-only
    state = {path, fileFaultAt(path)};
    if (state.fault)
        WriteErrLog(QStringLiteral("Settings"),
                    TrustFaults{{}, {*state.fault}}.technical()
                        + QStringLiteral(" when first read; check DBConnection and [System] InitialPassword"));
}

std::optional<FileFault> TakeSettingsFileFinding()
{
    return std::exchange(judged(), Judged{}).fault;
}

} // namespace core
