/*
 * Moves user records to and from the terminal and deletes single users. Reading and writing both
 * derive a layout from the model, firmware and extra user bytes. That layout decides the records
 * per request and the read or write command code, so both directions batch the same way. Reads ask
 * the count first and then fetch batches. Writes encode each person, collect the valid records
 * into a batch and send it whenever the batch is full, then once more at the end.
 */
#include "terminals/commands/UserCommands.h"

#include "terminals/commands/RecordCommands.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

constexpr int kRepeats = 3;

// An encoding error becomes that person's final result. None maps to Accepted only as a
// placeholder, which flush overwrites once the batch is sent.
UserWriteResult resultOf(UserRecordError error)
{
    switch (error) {
    case UserRecordError::BadPassword: return UserWriteResult::BadPassword;
    case UserRecordError::BadCard: return UserWriteResult::BadCard;
    case UserRecordError::BadUserId: return UserWriteResult::BadUserId;
    case UserRecordError::None: break;
    }
    return UserWriteResult::Accepted;
}

} // namespace

UserCodecContext UserCodecFor(const TMachineInfo &machine)
{
    return {machine.Model, machine.FirmwareVer, machine.ExtraUserBytes};
}

UserReadOutcome ReadTerminalUsers(const CommandContext &ctx, std::vector<TerminalUser> &users, int &announced)
{
    users.clear();
    announced = 0;
    TCountInfo counts;
    if (!ReadRecordCounts(ctx, counts))
        return UserReadOutcome::CountsFailed;
    announced = counts.UserCount;
    if (announced == 0)
        return UserReadOutcome::NoUsers;
    const UserCodecContext codec = UserCodecFor(ctx.machine);
    const UserLayoutInfo layout = UserLayoutFor(codec.model, codec.firmware, codec.extraUserBytes);
    if (ctx.report)
        ctx.report->gaugeStart(announced);
    // `done` advances by the count asked for, not by the number decoded. With 25 users and 10 per
    // request, the batches ask for 10, 10 and 5.
    for (int done = 0, batch = 0; done < announced; ++batch) {
        if (ctx.report && ctx.report->stopRequested())
            return UserReadOutcome::Stopped;
        const int count = std::min(layout.perRequest, announced - done);
        QByteArray request(2, '\0');
        request[0] = char(batch == 0 ? cmd::mode::FirstOfAll : cmd::mode::Next);
        request[1] = char(count);
        CommandReply reply = SendCommand(ctx, layout.readCommand, request);
        // A repeat rewrites only the mode byte and keeps the count. The next batch builds a fresh
        // request, so its mode is First or Next again.
        for (int repeat = 0; !reply.exchanged && reply.replyPresent && repeat < kRepeats; ++repeat) {
            request[0] = char(cmd::mode::Repeat);
            reply = SendCommand(ctx, layout.readCommand, request);
        }
        if (!reply.accepted)
            return UserReadOutcome::ReadFailed;
        const auto decoded = DecodeUserRecordList(codec, reply.data());
        // Returning more records than asked for fails the read. Users appended by earlier batches
        // stay in `users`.
        if (!decoded || int(decoded->size()) > count)
            return UserReadOutcome::ReadFailed;
        users.insert(users.end(), decoded->begin(), decoded->end());
        done += count;
        if (ctx.report)
            ctx.report->gaugeAdvance(count);
        if (decoded->empty())
            break; // the terminal has no more than it sent
    }
    return UserReadOutcome::Read;
}

bool SendUserRecords(const CommandContext &ctx, const QByteArray &records, int count, quint16 &accepted)
{
    const UserCodecContext codec = UserCodecFor(ctx.machine);
    const UserLayoutInfo layout = UserLayoutFor(codec.model, codec.firmware, codec.extraUserBytes);
    const CommandReply reply = SendCommand(ctx, layout.writeCommand, QByteArray(1, char(count)) + records);
    if (!reply.accepted)
        return false;
    // One bit per record, counting from bit 0: a count of 3 gives 0x0007.
    const quint16 all = quint16((1u << count) - 1);
    accepted = all;
    // rc 0: all taken; another code with data: the first two bytes say which were.
    const qsizetype length = reply.data().size();
    // The two bytes form a big-endian bit mask, and bits beyond the count are dropped. Bytes 00 05
    // with a count of 3 give 0x0005, so records 0 and 2 were taken and record 1 was refused.
    if (reply.frame->returnCode != 0 && (length & 0xFF) != 0 && length >= 2)
        accepted = quint16(((quint8(reply.data().at(0)) << 8) | quint8(reply.data().at(1))) & all);
    return true;
}

bool WriteTerminalUsers(const CommandContext &ctx, const std::vector<TerminalUser> &people,
                        std::vector<UserWriteResult> &results)
{
    results.clear();
    const UserCodecContext codec = UserCodecFor(ctx.machine);
    const UserLayoutInfo layout = UserLayoutFor(codec.model, codec.firmware, codec.extraUserBytes);
    QByteArray batch;
    std::vector<size_t> inBatch; // indices into people / results
    // Bit h of the reply belongs to the h-th record in the batch, not to index h in `people`. When
    // the request fails, every person in the batch gets RequestFailed.
    auto flush = [&]() {
        if (inBatch.empty())
            return true;
        quint16 accepted = 0;
        const bool sent = SendUserRecords(ctx, batch, int(inBatch.size()), accepted);
        for (size_t h = 0; h < inBatch.size(); ++h)
            results[inBatch[h]] = !sent ? UserWriteResult::RequestFailed
                                        : ((accepted >> h) & 1) ? UserWriteResult::Accepted
                                                                : UserWriteResult::RefusedByTerminal;
        batch.clear();
        inBatch.clear();
        return sent;
    };
    for (size_t i = 0; i < people.size(); ++i) {
        QByteArray record;
        const UserRecordError error = EncodeUserRecord(codec, people[i], record);
        // Every person gets an entry before anything is sent, so the indices stored in inBatch
        // always point into `results`. A refused person takes no bit position in the batch.
        results.push_back(resultOf(error));
        if (error != UserRecordError::None)
            continue;
        batch += record;
        inBatch.push_back(i);
        // A full batch is sent at once. If that send fails, the people after i get no entry in
        // `results`.
        if (int(inBatch.size()) == layout.perRequest && !flush())
            return false;
    }
    return flush();
}

// The request is the 5-byte big-endian id followed by 0xFF. `returnCode` is written only when the
// reply is accepted.
bool DeleteMachineUser(const CommandContext &ctx, quint64 userId, quint8 &returnCode)
{
    QByteArray data;
    AppendBigEndian(data, userId, 5);
    data.append(char(0xFF));
    const CommandReply reply = SendCommand(ctx, cmd::DeleteUser, data);
    if (!reply.accepted)
        return false;
    returnCode = reply.frame->returnCode;
    return true;
}

} // namespace terminals
