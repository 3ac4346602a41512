#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/drivers/BatchRun.h"
#include "terminals/drivers/TransferTexts.h"
#include "terminals/drivers/UserTransfer.h"
#include "terminals/face/FaceEvents.h"

#include <QSqlDatabase>

namespace terminals {

// The people transfers of the face terminals, through the context's face target.

constexpr int kFaceTemplateFingerId = 10;   // UserFinger.Fingerid of a face terminal's template
constexpr int kFaceTemplateLength = 10280;  // the only template length the face terminals take
constexpr int kFacePhotoLimit = 32768;      // larger photos are not sent

// Request 26; every listed user into Userinfo and UserPower (one short transaction each; an existing
// person keeps name, password, group, role and mode: the terminal has none of them), the photo
// (turned into JPEG in memory) for a new person or one without a picture, and with templates the
// template (request 30) of each registered user. A failed list, a template that failed or Stop
// end it with failure: the people stored stay stored.
OperationOutcome BackupFaceUsers(const CommandContext &ctx, QSqlDatabase db, bool withTemplates, const TransferTexts &t);

// Requests 55 (182 with the face template) for the selected people with a right on the terminal.
OperationOutcome UploadFaceUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                 bool withTemplates, const TransferTexts &t);
// The same for everyone with a right on the terminal, in id order.
OperationOutcome RestoreFaceUsers(const CommandContext &ctx, QSqlDatabase db, const TransferTexts &t);
// Request 57 per selected person with a right; a "no such user" last error counts as deleted. The
// right is removed after each deletion.
OperationOutcome DeleteFaceUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                 const TransferTexts &t);
// Request 30 per selected person with a right; the template into UserFinger (Fingerid 10). A
// "no such user or template" last error counts as done.
OperationOutcome DownloadFaceTemplates(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                       const TransferTexts &t);

// The request 55 form of a person: card "%.5d%.5d" of the card's high and low 16 bits with verify
// mode 2, or ten zeros with mode 1; the name cut to 30 characters followed by a full-width space.
FaceUser FaceUserOf(qint64 userId, const QString &cardnum, const QString &name, const QByteArray &picture);
// The card number of a face terminal's card text (ten digits: high and low 16 bits); empty for
// none ("0000000000" or empty).
QString CardOfFaceText(const QString &cardText);
// A photo as the terminals send it (JPEG, or BMP turned into JPEG), in memory; empty when there is none.
QByteArray FacePhotoJpeg(const QString &base64, int length);

} // namespace terminals
