/*
 * Restores people and fingerprint templates from terminal backup files into Userinfo and
 * UserFinger. Each file is read through a count-checked reader, decoded by its layout, and then
 * walked record by record with a progress gauge; the walk stops as soon as the run is stopped. A
 * user who breaks the person editor's rules is refused with a reason instead of being stored.
 * RestorePeopleFromDisk imports each user file before the template files that follow it. Only a
 * user file makes the disk count as holding people.
 */
#include "terminals/usb/DiskPeopleImport.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "terminals/usb/BackupFields.h"
#include "terminals/usb/DiskNames.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace terminals::usb {

namespace {

// These are the MgFlag values: an administrator is stored as 3 and anyone else as 1.
constexpr int kPersonFlag = 1;
constexpr int kAdministratorFlag = 3;
// The person editor's rules a terminal's record can break: a Userid of 1 to 12 digits without a
// leading zero, a name within the 50 characters of its column.
constexpr quint64 kMaxEditorUserid = 999'999'999'999ull;
constexpr int kMaxNameLength = 50;

// Text a name can hold: no U+FFFD (bytes that are no text in the file's encoding), no
// non-character (U+FDD0-U+FDEF, U+xxFFFE, U+xxFFFF: 0xFF bytes read as UTF-16 give U+FFFF) and no
// surrogate without its partner.
bool isNameText(const QString &name)
{
    // The loop walks code points, not UTF-16 units. A valid surrogate pair is checked as one
    // character, and a lone half of a pair is refused.
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
        if (c == QChar::ReplacementCharacter || QChar::isNonCharacter(c))
            return false;
    }
    return true;
}

// Why the record cannot be restored as a person, in the language file's words; empty when it can.
QString userProblem(const BackupUser &u, const UsbTexts &texts)
{
    // The checks run in this order, so a record with both a bad Userid and a bad name reports only
    // the Userid.
    if (u.userId == 0 || u.userId > kMaxEditorUserid) // 0: also the all-zero record
        return texts.badUserid;
    if (!isNameText(u.name))
        return texts.badNameText;
    // size counts UTF-16 units, so each character outside the Basic Multilingual Plane counts
    // twice against the 50.
    if (u.name.size() > kMaxNameLength)
        return texts.nameTooLong;
    return {};
}

// Runs a prepared query. On failure it leaves the driver's message in error for the caller to
// report.
bool exec(QSqlQuery &q, QString &error)
{
    if (q.exec())
        return true;
    error = q.lastError().text();
    return false;
}

bool storeUser(QSqlDatabase db, const BackupUser &u, QString &error)
{
    const QString id = QString::number(u.userId);
    // Userid is bound as its decimal text, both in this lookup and in the write below.
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT Userid FROM Userinfo WHERE Userid = :u"));
    find.bindValue(QStringLiteral(":u"), id);
    if (!exec(find, error))
        return false;
    const bool exists = find.next();
    // finish releases the SELECT's result before the second query runs on the same connection.
    find.finish();
    QSqlQuery q(db);
    if (exists) {
        QString sql = QStringLiteral("UPDATE Userinfo SET Pwd = :p, Cardnum = :c, MgFlag = :m, UserFlag = :f, Groupid = :g");
        // An update keeps the stored name when the record carries none, so restoring a nameless
        // record never blanks a name.
        if (!u.name.isEmpty())
            sql += QStringLiteral(", Name = :n");
        q.prepare(sql + QStringLiteral(" WHERE Userid = :u"));
    } else {
        // A new person's UserCode starts equal to its Userid.
        q.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, UserCode, Name, Pwd, Cardnum, MgFlag, UserFlag, Groupid) "
                                 "VALUES (:u, :u2, :n, :p, :c, :m, :f, :g)"));
        q.bindValue(QStringLiteral(":u2"), id);
    }
    q.bindValue(QStringLiteral(":u"), id);
    // :n is bound only where the SQL contains it. An insert of a nameless record stores the empty
    // name.
    if (!exists || !u.name.isEmpty())
        q.bindValue(QStringLiteral(":n"), u.name);
    q.bindValue(QStringLiteral(":p"), u.password);
    q.bindValue(QStringLiteral(":c"), u.card);
    q.bindValue(QStringLiteral(":m"), u.administrator ? kAdministratorFlag : kPersonFlag);
    q.bindValue(QStringLiteral(":f"), u.userFlag);
    q.bindValue(QStringLiteral(":g"), u.group);
    return exec(q, error);
}

bool storeTemplate(QSqlDatabase db, const BackupTemplate &t, QString &error)
{
    // The two statements work as a pair. The insert that ignores an existing (Userid, Fingerid)
    // row adds a new template, and the update then overwrites an old one. Either way, the row ends
    // up with these bytes.
    const QString id = QString::number(t.userId);
    QSqlQuery add(db);
    add.prepare(core::Dialect::of(db).insertIgnore(
        QStringLiteral("UserFinger"), {QStringLiteral("Userid"), QStringLiteral("Fingerid"), QStringLiteral("FPTemplate")}));
    add.bindValue(QStringLiteral(":Userid"), id);
    add.bindValue(QStringLiteral(":Fingerid"), t.fingerId);
    add.bindValue(QStringLiteral(":FPTemplate"), t.bytes);
    QSqlQuery set(db);
    set.prepare(QStringLiteral("UPDATE UserFinger SET FPTemplate = :t WHERE Userid = :u AND Fingerid = :f"));
    set.bindValue(QStringLiteral(":t"), t.bytes);
    set.bindValue(QStringLiteral(":u"), id);
    set.bindValue(QStringLiteral(":f"), t.fingerId);
    // && skips the update when the insert fails, so error holds the insert's message.
    return exec(add, error) && exec(set, error);
}

} // namespace

void ImportUserFile(const QString &path, UserFileLayout layout, const UsbRun &run)
{
    run.line(path);
    run.stampedLine(run.texts.readingUsers);
    const std::optional<QByteArray> bytes = ReadCountedFile(run, path, UserFileHeaderBytes(layout), UserRecordBytes(layout));
    // When nothing was read, the file is left with no counters and no summary.
    if (!bytes)
        return;
    const UserFileContent content = DecodeUserFile(layout, *bytes);
    if (!content.valid) {
        RefuseFile(run, path);
        return;
    }
    ImportCounters counters;
    // total is the count the header announces, not the number of records decoded.
    counters.total = int(content.announced);
    for (size_t i = 0; i < content.users.size() && !run.stopped(); ++i) {
        QString error;
        if (const QString problem = userProblem(content.users[i], run.texts); !problem.isEmpty())
            run.refusal(core::FormatLangText(run.texts.userRefused, {QString::number(content.users[i].userId), problem}));
        else if (storeUser(run.db, content.users[i], error))
            ++counters.imported;
        else
            run.storeRefused(error, QString::number(content.users[i].userId));
        // Progress is measured against the announced count. For example, a file that announces 50
        // records but holds 40 stops at 40/50.
        run.gauge(qint64(i) + 1, content.announced);
    }
    // A shortfall is flagged only when the loop ran to its end; otherwise a stopped run would look
    // like a short file.
    EndFile(run, run.texts.usersSummary, counters, content.shortOfCount() && !run.stopped(), content.announced,
            qsizetype(content.users.size()));
}

void ImportTemplateFile(const QString &path, TemplateFileLayout layout, const UsbRun &run)
{
    run.line(path);
    run.stampedLine(run.texts.readingTemplates);
    const std::optional<QByteArray> bytes = ReadCountedFile(run, path, kCountHeaderBytes, TemplateRecordBytes(layout));
    if (!bytes)
        return;
    const TemplateFileContent content = DecodeTemplateFile(layout, *bytes);
    if (!content.valid) {
        RefuseFile(run, path);
        return;
    }
    ImportCounters counters;
    counters.total = int(content.announced);
    for (size_t i = 0; i < content.templates.size() && !run.stopped(); ++i) {
        const BackupTemplate &t = content.templates[i];
        QString error;
        // A negative fingerId is passed over without being counted or refused.
        if (t.fingerId >= 0 && storeTemplate(run.db, t, error))
            ++counters.imported;
        else if (t.fingerId >= 0)
            run.storeRefused(error, QString::number(t.userId));
        run.gauge(qint64(i) + 1, content.announced);
    }
    EndFile(run, run.texts.templatesSummary, counters, content.shortOfCount() && !run.stopped(), content.announced,
            qsizetype(content.templates.size()));
}

UsbOutcome RestorePeopleFromDisk(const QString &root, const UsbRun &run)
{
    bool found = false;
    const QString quelt = FindEntry(root, kQueltFolder);
    if (QFileInfo(quelt).isDir()) {
        for (const QString &file : BackupFiles(BackupFileKind::Users, quelt)) {
            if (run.stopped())
                break;
            found = true;
            ImportUserFile(file, UserFileLayout::QueltYg, run);
            // A user file and its companion template file are handled as a pair before the next
            // user file is read.
            const QString templates = CompanionTemplateFile(file);
            if (!templates.isEmpty() && !run.stopped())
                ImportTemplateFile(templates, TemplateLayoutOfPath(templates), run);
        }
    }
    // The root is scanned like a machine folder, ahead of the numbered folders in numeric order.
    QStringList folders{root};
    folders << MachineFolders(root);
    for (const QString &folder : folders) {
        // Only files count: a folder named BAK.YG5 gives an empty path and is skipped.
        const auto present = [&folder](const QString &name) {
            const QString path = FindEntry(folder, name);
            return QFileInfo(path).isFile() ? path : QString();
        };
        if (run.stopped())
            break;
        // The stop is checked again before every file, because an earlier import in this folder
        // may have been stopped.
        if (const QString p = present(QStringLiteral("BAK.YG5")); !p.isEmpty() && !run.stopped()) {
            found = true;
            ImportUserFile(p, UserFileLayout::Yg5, run);
        }
        // Template files alone never set found.
        for (const QString &name : {QStringLiteral("BAK.ZW"), QStringLiteral("BAK.FAC")})
            if (const QString p = present(name); !p.isEmpty() && !run.stopped())
                ImportTemplateFile(p, TemplateLayoutOfPath(p), run);
        if (const QString p = present(QStringLiteral("BAK.YG2")); !p.isEmpty() && !run.stopped()) {
            found = true;
            ImportUserFile(p, UserFileLayout::Yg2, run);
        }
        for (const QString &name : {QStringLiteral("BAK.ZW2"), QStringLiteral("BAK-M.ZW")})
            if (const QString p = present(name); !p.isEmpty() && !run.stopped())
                ImportTemplateFile(p, TemplateLayoutOfPath(p), run);
    }
    // found tells EndImport whether any user file was present.
    return EndImport(run, found, run.texts.peopleNotStored);
}

} // namespace terminals::usb
