/*
 * Enrols a finger or a face on a networked terminal and reads the template back into the enrolment
 * buffers. Each function opens a ConnectedSession inside a try block, so the link closes when it
 * leaves scope, both on returns and on exceptions. A step number records how far the work got and
 * prefixes the message of any caught std::exception. Terminal codes go through refusalText, whose
 * empty answer means fetch the template, and each final result passes through shown() to the
 * EnrolLine.
 */
#include "personnel/enrol/TerminalEnroll.h"

#include "core/language/LangTextTable.h"
#include "terminals/commands/UserCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/models/ModelFeatures.h"

#include <exception>

namespace personnel {

namespace {

using namespace terminals;

// Asked of ModelHasFeature with the model and firmware; when the model has it, finger 2 is
// refused.
constexpr int kFeatureOneFingerOnly = 31;
constexpr int kFaceEnrolNumber = 10;   // RemoteEnroll's number of a face
constexpr int kFaceTemplateSlot = 11;  // the template download's number of a face

// Closes the link however the enrolment ends.
class ConnectedSession {
public:
    // The constructor does not connect; connect() must be called, and its result is kept so the
    // destructor disconnects only a link that came up.
    ConnectedSession(TMachineInfo &machine, SessionOptions options) : m_session(machine, std::move(options)) {}
    ~ConnectedSession()
    {
        if (m_connected)
            m_session.DisconnectMachine();
    }
    bool connect() { return m_connected = m_session.ConnectMachine(); }
    TerminalSession &session() { return m_session; }

private:
    TerminalSession m_session;
    bool m_connected = false;
};

// The text of a terminal's final enrolment code other than success.
QString refusalText(int code, bool face, const TerminalEnrolTexts &t)
{
    // Codes 1 and 4 get fixed English text; any code not listed, the success code included, gives
    // an empty string, which the callers take as the go-ahead to fetch the template.
    switch (code) {
    case 1: return QStringLiteral("Error");
    case 4: return QStringLiteral("User Full");
    case enrol::NoAnswer: return t.timeout;
    case enrol::UserEnrolled: return t.userExists;
    case enrol::TemplateEnrolled: return face ? t.faceExists : t.fingerExists;
    default: return {};
    }
}

// Returns its argument unchanged so a caller can show and return in one expression; the line is
// red when nothing was enrolled.
TerminalEnrolResult shown(const EnrolLine &line, TerminalEnrolResult r)
{
    if (line)
        line(r.text, !r.enrolled);
    return r;
}

} // namespace

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<TerminalEnrolTexts> kTerminalEnrolTexts[] = {
    {&TerminalEnrolTexts::pressFinger, "Message", "Msg94", "请按手指..."},
    {&TerminalEnrolTexts::pressAgain, "Message", "Msg150", "请再按手指..."},
    {&TerminalEnrolTexts::enrolled, "Message", "Msg95", "登记成功!"},
    {&TerminalEnrolTexts::timeout, "Message", "Msg149", "登记超时！"},
    {&TerminalEnrolTexts::noFeature, "Message", "Msg99", "该机型无此功能"},
    {&TerminalEnrolTexts::userExists, "Resource", "ImportUserProcess4", "人员已存在!"},
    {&TerminalEnrolTexts::fingerExists, "Message", "Msg152", "指纹已存在!"},
    {&TerminalEnrolTexts::enrolFace, "Message", "Msg258", "请登记人脸..."},
    {&TerminalEnrolTexts::faceExists, "Message", "Msg259", "模板已存在！"},
};

TerminalEnrolTexts TerminalEnrolTexts::current()
{
    return core::loadLangTexts(kTerminalEnrolTexts);
}

TerminalEnrolResult TerminalEnroll(TMachineInfo machine, SessionOptions options, int finger, quint64 userId,
                                   EnrolmentBuffers &buffers, const TerminalEnrolTexts &texts, const EnrolLine &line)
{
    // finger is 1 or 2 here; only 2 is checked against the model, and that refusal comes before
    // any connection.
    if (finger == 2 && ModelHasFeature(machine.Model, kFeatureOneFingerOnly, machine.FirmwareVer))
        return shown(line, {false, texts.noFeature});
    // step rises as the work advances: an exception during the second press's RemoteEnroll is
    // shown as "4-->" followed by its message.
    int step = 1;
    try {
        ConnectedSession link(machine, std::move(options));
        if (!link.connect())
            return shown(line, {false, QStringLiteral("Error")});
        step = 2;
        const CommandContext ctx{link.session(), machine, QStringLiteral("%1[%2]").arg(machine.ClientNumber).arg(machine.ClientName)};
        // deleteCode receives the terminal's answer to each delete, and it is not looked at.
        quint8 deleteCode = 0;
        DeleteMachineUser(ctx, userId, deleteCode); // the terminal starts from an empty record
        if (line)
            line(texts.pressFinger, false);
        step = 3;
        // The second press is asked for only when the first returned Enrolled; otherwise the first
        // press's code goes straight to refusalText.
        int code = RemoteEnroll(ctx, finger, 0, userId);
        if (code == enrol::Enrolled) {
            if (line)
                line(texts.pressAgain, false);
            step = 4;
            code = RemoteEnroll(ctx, finger, 1, userId);
        }
        TerminalEnrolResult result;
        result.text = refusalText(code, false, texts);
        if (result.text.isEmpty()) {
            step = 5;
            QByteArray bytes;
            // Success needs a template read with result 1 and the buffers accepting it; if either
            // fails, the result is a red Error.
            const bool arrived = ReadTemplate(ctx, userId, finger, bytes) == 1 && buffers.put(finger, bytes);
            result = arrived ? TerminalEnrolResult{true, texts.enrolled}
                             : TerminalEnrolResult{false, QStringLiteral("Error")};
        }
        // The result is shown before the closing delete, and that delete runs whatever the result.
        shown(line, result);
        DeleteMachineUser(ctx, userId, deleteCode); // the terminal keeps no copy of the person
        return result;
    } catch (const std::exception &e) {
        // The ConnectedSession was destroyed during unwinding before this handler runs, so the
        // link is already closed.
        return shown(line, {false, QString::number(step) + QStringLiteral("-->") + QString::fromUtf8(e.what())});
    }
}

TerminalEnrolResult TerminalEnrollFace(TMachineInfo machine, SessionOptions options, quint64 userId,
                                       EnrolmentBuffers &buffers, const TerminalEnrolTexts &texts, const EnrolLine &line)
{
    // Emptied first, so a failed face enrolment leaves no earlier face template behind.
    buffers.face.clear();
    int step = 1;
    try {
        ConnectedSession link(machine, std::move(options));
        if (!link.connect())
            return shown(line, {false, QStringLiteral("Error")});
        step = 2;
        const CommandContext ctx{link.session(), machine, QStringLiteral("%1[%2]").arg(machine.ClientNumber).arg(machine.ClientName)};
        if (line)
            line(texts.enrolFace, false);
        step = 3;
        // A face uses enrol number 10 but is read back from template slot 11; there is one
        // capture, and unlike the finger path there is no delete before or after.
        const int code = RemoteEnroll(ctx, kFaceEnrolNumber, 0, userId);
        TerminalEnrolResult result;
        result.text = refusalText(code, true, texts);
        if (result.text.isEmpty()) {
            step = 5;
            QByteArray bytes;
            const bool arrived = ReadTemplate(ctx, userId, kFaceTemplateSlot, bytes) == 1
                              && buffers.put(kFaceTemplateSlot, bytes);
            result = arrived ? TerminalEnrolResult{true, texts.enrolled}
                             : TerminalEnrolResult{false, QStringLiteral("Error")};
        }
        return shown(line, result);
    } catch (const std::exception &e) {
        return shown(line, {false, QString::number(step) + QStringLiteral("-->") + QString::fromUtf8(e.what())});
    }
}

} // namespace personnel
