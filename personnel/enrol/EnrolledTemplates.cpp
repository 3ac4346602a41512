/*
 * Turns an enrolment's buffers into the person's UserFinger rows and, for a finger, an entry of
 * the template table. Each template is cut or zero-padded to a fixed size before it is stored, and
 * upsert chooses between UPDATE and INSERT by looking for the row first.
 */
#include "personnel/enrol/EnrolledTemplates.h"

#include "terminals/protocol/TemplateLayout.h"

#include <QSqlQuery>
#include <QVariant>

namespace personnel {

namespace {

constexpr int kHalf = TemplateTable::kStoredBytes;

QByteArray fixed(const QByteArray &bytes, int size)
{
    // Longer input is cut, shorter input padded with zero bytes: "AB" at size 4 gives "AB\0\0".
    QByteArray out = bytes.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

bool upsert(QSqlDatabase db, const QString &userid, int fingerid, const QByteArray &bytes)
{
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT 1 FROM UserFinger WHERE Userid = :Userid AND Fingerid = :Fingerid"));
    find.bindValue(QStringLiteral(":Userid"), userid);
    find.bindValue(QStringLiteral(":Fingerid"), fingerid);
    // A failed lookup counts as a refused write.
    if (!find.exec())
        return false;
    const bool exists = find.next();
    // Releases the select's result before the write goes over the same connection.
    find.finish();
    QSqlQuery write(db);
    write.prepare(exists ? QStringLiteral("UPDATE UserFinger SET FPTemplate = :FPTemplate WHERE Userid = :Userid AND Fingerid = :Fingerid")
                         : QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES (:Userid, :Fingerid, :FPTemplate)"));
    write.bindValue(QStringLiteral(":Userid"), userid);
    write.bindValue(QStringLiteral(":Fingerid"), fingerid);
    write.bindValue(QStringLiteral(":FPTemplate"), bytes);
    return write.exec();
}

} // namespace

QByteArray StoredFingerTemplate(const QByteArray &pressA, const QByteArray &pressB)
{
    return fixed(pressA, kHalf) + fixed(pressB, kHalf);
}

bool SaveEnrolledTemplate(QSqlDatabase db, const QString &userid, int slot, const terminals::EnrolmentBuffers &buffers,
                          TemplateTable *table)
{
    if (slot == fingerid::Face)
        return upsert(db, userid, fingerid::Face, fixed(buffers.face, terminals::kFaceTemplateBytes));
    // Any other slot is accepted without writing.
    if (slot != fingerid::First && slot != fingerid::Second)
        return true;
    // The two presses of the chosen finger, by reference.
    const QByteArray(&presses)[2] = slot == fingerid::First ? buffers.finger1 : buffers.finger2;
    const QByteArray record = StoredFingerTemplate(presses[0], presses[1]);
    if (record.left(2 * kHalf - 1).count('\0') == 2 * kHalf - 1)
        return true; // nothing was enrolled for this finger
    if (!upsert(db, userid, slot, record))
        return false;
    if (table) {
        const QByteArray a = fixed(presses[0], TemplateTable::kSlotBytes);
        const QByteArray b = fixed(presses[1], TemplateTable::kSlotBytes);
        // Both presses are padded first, so an empty one compares as zero; ties go to B: first
        // bytes 0x40 and 0x40 append b, 0x41 against 0x40 append a.
        table->append(userid, quint8(a[0]) > quint8(b[0]) ? a : b);
    }
    return true;
}

} // namespace personnel
