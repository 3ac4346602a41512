/*
 * Reads and writes one user's fingerprint or face template over the command link, and splits a
 * fetched template into the personnel editor's enrolment buffers. Read and write both start their
 * request with the same six bytes from `request`. The template size always comes from the
 * terminal's model through TemplateSizeFor: a read keeps exactly that many bytes of the reply, and
 * a write sends exactly that many.
 */
#include "terminals/commands/TemplateCommands.h"

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"

namespace terminals {

namespace {

constexpr int kHalfFingerTemplate = kFingerTemplateBytes / 2; // 169 bytes per press

// Five big-endian bytes of the user id, then the template number cut to one byte: user 1, number 2
// gives 00 00 00 00 01 02.
QByteArray request(quint64 userId, int number)
{
    QByteArray data;
    AppendBigEndian(data, userId, 5);
    data.append(char(number));
    return data;
}

} // namespace

int ReadTemplate(const CommandContext &ctx, quint64 userId, int number, QByteArray &bytes)
{
    const QString &model = ctx.machine.Model;
    const CommandReply reply = SendCommand(ctx, cmd::ReadTemplate, request(userId, WireTemplateNumber(model, number)));
    // Return code 1 is treated like a refused exchange and gives 0. Any other nonzero code is
    // handed back as it stands.
    if (!reply.accepted || reply.frame->returnCode == 1)
        return 0;
    if (reply.frame->returnCode != 0)
        return reply.frame->returnCode;
    const int size = TemplateSizeFor(model);
    if (reply.data().size() < size)
        return 0; // a short template would be stored corrupted
    // Extra reply bytes beyond the model's size are dropped.
    bytes = reply.data().left(size);
    return 1;
}

TemplateWrite WriteTemplate(const CommandContext &ctx, quint64 userId, int number, const QByteArray &bytes)
{
    const QString &model = ctx.machine.Model;
    const int size = TemplateSizeFor(model);
    if (bytes.size() < size)
        return TemplateWrite::TooShort;
    // Only FACE models replace the number. Other models send it unchanged, without the
    // WireTemplateNumber mapping that ReadTemplate applies.
    const int wire = model.startsWith(QLatin1String("FACE")) ? kFaceTemplateNumber : number;
    const CommandReply reply = SendCommand(ctx, cmd::WriteTemplate, request(userId, wire) + bytes.left(size));
    return reply.accepted ? TemplateWrite::Sent : TemplateWrite::Failed;
}

bool EnrolmentBuffers::put(int slot, const QByteArray &t)
{
    // Each press buffer is zero-filled to kPressBytes. The template's first half goes to press 0
    // and its second half to press 1, and any bytes past kFingerTemplateBytes are ignored. A
    // too-short template returns before anything is written, so the old buffers stay.
    auto split = [&](QByteArray (&buffers)[2]) {
        if (t.size() < kFingerTemplateBytes)
            return false;
        for (int press = 0; press < 2; ++press) {
            buffers[press] = QByteArray(kPressBytes, '\0');
            buffers[press].replace(0, kHalfFingerTemplate,
                                   t.mid(qsizetype{press} * kHalfFingerTemplate, kHalfFingerTemplate));
        }
        return true;
    };
    switch (slot) {
    case 1: return split(finger1);
    case 2: return split(finger2);
    // The face template is cut to kFaceTemplateBytes. A short one leaves `face` untouched.
    case 11:
        if (t.size() < kFaceTemplateBytes)
            return false;
        face = t.left(kFaceTemplateBytes);
        return true;
    default: return false;
    }
}

} // namespace terminals
