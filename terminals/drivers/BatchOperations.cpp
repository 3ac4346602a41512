/*
 * Turns a batch operation code into a BatchOperation. It carries run for ordinary terminals,
 * runFace for face terminals, an optional modelAllows filter and the writesOpLog flag. Each action
 * is a lambda that captures by value what it needs from BatchInputs and later receives a
 * CommandContext and a database handle. Record downloads go through download, which refuses a
 * closed database and feeds a RecordSink built with the terminal's storage rules. Every code that
 * gets a run also gets runFace from FaceOperationFor unless it already has one; runFace stays
 * empty where face terminals cannot do the code.
 */
#include "terminals/drivers/BatchOperations.h"

#include "core/settings/SettingsNotSaved.h"
#include "core/timezone/TimeZones.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "terminals/commands/ClockCommands.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/face/FaceUsers.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/params/TerminalParamValues.h"

namespace terminals {

namespace {

OperationOutcome outcomeOf(bool ok) { return ok ? OperationOutcome::Done : OperationOutcome::Failed; }

// A download into Checkinout with the terminal's storage rules.
template <typename Download>
OperationOutcome download(const CommandContext &ctx, QSqlDatabase db, Download run)
{
    // A closed database stops the download before the terminal is contacted, reporting the Msg15
    // line.
    if (!db.isOpen()) {
        ctx.line(ctx.texts.Msg15);
        return OperationOutcome::Failed;
    }
    RecordStore store(db);
    // The rules combine the model, the record status read from the database for this machine, and
    // the client number.
    RecordSink sink(store, RecordStorageRules{ctx.machine.Model, ReadRecStatus(db, ctx.machine.MachineNo),
                                                ctx.machine.ClientNumber, false});
    return outcomeOf(run(sink));
}

// Door models: the access commands, and on models with the wider user records only these.
bool AccessRightsAllowed(const TMachineInfo &m)
{
    // No messages/access/bells feature means no access rights. The feature without the wider user
    // records always allows them. With both, only a model whose name contains a listed name or
    // starts with the given prefix is allowed.
    if (!ModelHasFeature(m.Model, feature::MessagesAccessBells))
        return false;
    if (!ModelHasFeature(m.Model, feature::ExtraUserBytes))
        return true;
    static const char *const doorModels[] = {"XR6285N", "K8PRODUO", "JX295", "QE915", "DOBVQZM8", "VQZM", "FACE"};
    for (const char *name : doorModels)
        if (m.Model.contains(QLatin1String(name)))
            return true;
    return m.Model.startsWith(QLatin1String("Y3"));
}

using FaceRun = std::function<OperationOutcome(const CommandContext &, QSqlDatabase)>;

// The face terminal's operation of a code; none: the face terminals cannot do it.
FaceRun FaceOperationFor(int code, const BatchInputs &inputs)
{
    const TransferTexts &t = inputs.transferTexts;
    switch (code) {
    case batch::BackupUsers:
    case batch::BackupUsersWithTemplates:
        // The templates flag is true only for BackupUsersWithTemplates; it is the only thing
        // separating the two codes.
        return [t, templates = code == batch::BackupUsersWithTemplates](const CommandContext &ctx, QSqlDatabase db) {
            return BackupFaceUsers(ctx, db, templates, t);
        };
    case batch::DownloadTemplates:
        return [t, people = inputs.people](const CommandContext &ctx, QSqlDatabase db) {
            return DownloadFaceTemplates(ctx, db, people, t);
        };
    case batch::UploadUsers:
    case batch::UploadUsersWithTemplates:
        return [t, people = inputs.people, templates = code == batch::UploadUsersWithTemplates](
                   const CommandContext &ctx, QSqlDatabase db) { return UploadFaceUsers(ctx, db, people, templates, t); };
    case batch::DeleteUsers:
        return [t, people = inputs.people](const CommandContext &ctx, QSqlDatabase db) {
            return DeleteFaceUsers(ctx, db, people, t);
        };
    case batch::RestoreUsers:
        return [t](const CommandContext &ctx, QSqlDatabase db) { return RestoreFaceUsers(ctx, db, t); };
    case batch::ReadNewRecords:
        return [](const CommandContext &ctx, QSqlDatabase db) {
            return download(ctx, db, [&](RecordSink &sink) { return FaceReadNewRecords(ctx, sink); });
        };
    case batch::ReadAllRecords:
        return [](const CommandContext &ctx, QSqlDatabase db) {
            return download(ctx, db, [&](RecordSink &sink) { return FaceReadAllRecords(ctx, sink); });
        };
    case batch::SyncTime:
        // The server is captured now, but the time is read only when the lambda runs.
        return [server = inputs.ntpServer](const CommandContext &ctx, QSqlDatabase) {
            return outcomeOf(FaceSetTime(ctx, platform::Clock::now(), server));
        };
    case batch::InitMachine:
        return [](const CommandContext &ctx, QSqlDatabase) { return outcomeOf(FaceInitMachine(ctx)); };
    case batch::ClearRecords:
        return [](const CommandContext &ctx, QSqlDatabase) { return outcomeOf(FaceClearRecords(ctx)); };
    case batch::SetParameters:
        // Without face parameters no face action is returned, so face terminals are skipped for
        // this code.
        if (!inputs.faceParams)
            return {};
        return [params = *inputs.faceParams](const CommandContext &ctx, QSqlDatabase) {
            return outcomeOf(SaveFaceParams(ctx, params));
        };
    default:
        return {}; // the record query, bells, access rights and status names: not on face terminals
    }
}

} // namespace

BatchOperation BatchOperationFor(int code, const BatchInputs &inputs)
{
    BatchOperation op;
    switch (code) {
    case batch::ReadNewRecords:
        op.run = [](const CommandContext &ctx, QSqlDatabase db) {
            return download(ctx, db, [&](RecordSink &sink) { return ReadNewRecords(ctx, sink); });
        };
        break;
    case batch::ReadAllRecords:
        op.run = [](const CommandContext &ctx, QSqlDatabase db) {
            return download(ctx, db, [&](RecordSink &sink) { return ReadAllRecords(ctx, sink); });
        };
        break;
    case batch::QueryRecords:
        // Allowed only where the model has the record-query feature for its firmware version; face
        // terminals get no action for this code.
        op.modelAllows = [](const TMachineInfo &m) {
            return ModelHasFeature(m.Model, feature::RecordQueryAndFirmware, m.FirmwareVer);
        };
        op.run = [query = inputs.query](const CommandContext &ctx, QSqlDatabase db) {
            return download(ctx, db, [&](RecordSink &sink) { return QueryRecords(ctx, query, sink); });
        };
        op.writesOpLog = false;
        break;
    case batch::BackupUsers:
    case batch::BackupUsersWithTemplates:
        op.run = [t = inputs.transferTexts, templates = code == batch::BackupUsersWithTemplates](
                     const CommandContext &ctx, QSqlDatabase db) { return BackupUsers(ctx, db, templates, t); };
        break;
    case batch::DownloadTemplates:
        op.run = [t = inputs.transferTexts, people = inputs.people](const CommandContext &ctx, QSqlDatabase db) {
            return DownloadTemplates(ctx, db, people, t);
        };
        break;
    case batch::UploadUsers:
    case batch::UploadUsersWithTemplates:
        op.run = [t = inputs.transferTexts, people = inputs.people, templates = code == batch::UploadUsersWithTemplates](
                     const CommandContext &ctx, QSqlDatabase db) { return UploadUsers(ctx, db, people, templates, t); };
        break;
    case batch::DeleteUsers:
        op.run = [t = inputs.transferTexts, people = inputs.people](const CommandContext &ctx, QSqlDatabase db) {
            return DeleteUsers(ctx, db, people, t);
        };
        break;
    case batch::RestoreUsers:
        op.run = [t = inputs.transferTexts](const CommandContext &ctx, QSqlDatabase db) {
            return RestoreUsers(ctx, db, true, t);
        };
        break;
    case batch::UpdateAccessRights:
        op.modelAllows = AccessRightsAllowed;
        op.run = [t = inputs.accessTexts, transfer = inputs.transferTexts](const CommandContext &ctx, QSqlDatabase db) {
            // Checked again at run time, so a face terminal reports NotSupported instead of
            // receiving access commands.
            if (ctx.machine.DeviceType == core::DeviceType::Face)
                return OperationOutcome::NotSupported;
            return UpdateAccessRights(ctx, db, t, transfer);
        };
        break;
    case batch::SyncTime:
        op.run = [timezoneOn = inputs.timezoneOn](const CommandContext &ctx, QSqlDatabase db) {
            // The terminal's zone name is read only when timezoneOn is positive; otherwise an
            // empty name is passed on.
            const QString zoneName = timezoneOn > 0 ? TerminalZoneName(db, ctx.machine.MachineNo) : QString();
            const core::TTimeZones zones;
            return outcomeOf(SetMachineTime(ctx, TerminalClockTime(platform::Clock::now(), timezoneOn, zoneName, zones)));
        };
        break;
    case batch::InitMachine:
        op.run = [](const CommandContext &ctx, QSqlDatabase) { return outcomeOf(InitMachine(ctx)); };
        break;
    case batch::ClearRecords:
        op.run = [](const CommandContext &ctx, QSqlDatabase) { return outcomeOf(ClearMachineRecords(ctx)); };
        break;
    case batch::SetBellTimes:
        op.modelAllows = [](const TMachineInfo &m) {
            // Needs the same feature as access rights, but excludes models starting with the given
            // prefix.
            return ModelHasFeature(m.Model, feature::MessagesAccessBells) && !m.Model.startsWith(QLatin1String("Y6"));
        };
        op.run = [bells = inputs.bells, firstFree = inputs.bellFirstFreeSlot](const CommandContext &ctx, QSqlDatabase) {
            return outcomeOf(SendBellTimes(ctx, bells, firstFree));
        };
        break;
    case batch::SetParameters:
        // Face terminals take their level and password, the others their pages: each only with
        // the fields the dialog read or the operator set.
        op.runFace = FaceOperationFor(code, inputs);
        // Without terminal fields run stays empty, while runFace, set just above, may still serve
        // face terminals.
        if (!inputs.params)
            break;
        // The text is taken here, on the window's thread, for the worker's progress line.
        op.run = [fields = *inputs.params, language = inputs.paramLanguage, file = inputs.tcParamFile,
                  notSaved = inputs.tcParamFile.isEmpty() ? QString() : core::SettingsNotSavedText(inputs.tcParamFile)](
                     const CommandContext &ctx, QSqlDatabase) {
            // A failed write to the terminal fails the operation and skips the file.
            if (!SaveTerminalParams(ctx, fields))
                return OperationOutcome::Failed;
            if (!file.isEmpty()) {
                platform::IniFile tcParam(file);
                // A failed file save only adds the notSaved line, so the outcome stays Done.
                if (!SaveTCParam(tcParam, fields, language))
                    ctx.line(notSaved); // the terminal has the values; only the record is missing
            }
            return OperationOutcome::Done;
        };
        break;
    case batch::UpdateStatusNames:
        op.modelAllows = [](const TMachineInfo &m) {
            // Refused for models with the given prefix and for those marked as having neither
            // messages nor status names.
            return !m.Model.startsWith(QLatin1String("IRIS")) && !ModelHasFeature(m.Model, feature::NoMessagesOrStatusNames);
        };
        // A missing status-text list sends an empty list instead of skipping the operation.
        op.run = [texts = inputs.statusTexts.value_or(QStringList())](const CommandContext &ctx, QSqlDatabase) {
            return outcomeOf(SendStatusNames(ctx, texts));
        };
        break;
    default:
        break; // the people, access-right and parameter operations come with their parts
    }
    // SetParameters already has its face action; any other code with a run gets one here, while
    // codes without a run get neither.
    if (op.run && !op.runFace)
        op.runFace = FaceOperationFor(code, inputs);
    return op;
}

} // namespace terminals
