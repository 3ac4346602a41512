/*
 * Backs up everyone in Userinfo and their UserFinger templates to a USB disk, in the file sets
 * that several terminal families read. BackupPeopleToDisk loads the people once and runs four
 * steps; three write a user file and a template file, the last only face templates. A stop request
 * ends the run between steps and inside the loops. Each file is built through a QSaveFile with a
 * zero count that is overwritten with the real count just before it replaces the old file, so a
 * failed or stopped step leaves the previous file in place. A write failure is reported as a line
 * and makes the outcome Failed, but later steps still run.
 */
#include "terminals/usb/DiskBackup.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "terminals/usb/BackupFields.h"
#include "terminals/usb/DiskNames.h"
#include "terminals/usb/TemplateFiles.h"
#include "terminals/usb/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <memory>
#include <vector>

namespace terminals::usb {

namespace {

// Which templates a template step writes.
enum class TemplateStep { FirstTwoFingers, AllFingers, Face };

// A file under construction: written to a temporary name, its count header set at the end.
class BackupFile {
public:
    // The count is written over the last kCountHeaderBytes of the header; m_open is false when
    // opening or writing the header failed.
    BackupFile(QString path, QByteArray header) : m_file(path), m_path(std::move(path)), m_headerBytes(header.size())
    {
        // Without the direct-write fallback, opening fails rather than writing over the target in
        // place, so the old file stays until commit.
        m_file.setDirectWriteFallback(false);
        m_open = m_file.open(QIODevice::WriteOnly) && m_file.write(header) == header.size();
    }

    bool isOpen() const { return m_open; }
    const QString &path() const { return m_path; }
    int count() const { return m_count; }

    void append(const QByteArray &record)
    {
        // Write errors are not checked here; QSaveFile remembers them and commit then fails.
        m_file.write(record);
        ++m_count;
    }
    // Sets the count and puts the file in place of the old one; false (error set) when it fails.
    bool commit(QString &error)
    {
        // The count goes over the placeholder at the end of the header, at offset 0 for a bare
        // 3-byte header, before commit replaces the target.
        const bool ok = m_file.seek(m_headerBytes - kCountHeaderBytes) && m_file.write(CountHeader(quint32(m_count))) == kCountHeaderBytes
                        && m_file.commit();
        if (!ok)
            error = m_file.errorString();
        return ok;
    }
    // Only the temporary file is dropped; the old file is untouched.
    void discard() { m_file.cancelWriting(); }
    QString error() const { return m_file.errorString(); }

private:
    QSaveFile m_file;
    QString m_path;
    int m_headerBytes = 0;
    bool m_open = false;
    int m_count = 0;
};

QString numericUserid(QSqlDatabase db)
{
    // Sorting by the dialect's numeric form of Userid orders ids by value, e.g. 9 before 10.
    return core::Dialect::of(db).numeric(QStringLiteral("Userid"));
}

void databaseFailed(const UsbRun &run, const QSqlQuery &q)
{
    run.line(core::FormatLangText(run.texts.databaseError, {q.lastError().text()}));
}

// Everyone of Userinfo in numeric id order; nothing (and a line) when the database fails, so that
// no file is replaced by an empty one.
std::optional<std::vector<BackupUser>> loadPeople(const UsbRun &run, QStringList &badIds)
{
    std::vector<BackupUser> people;
    QSqlQuery q(run.db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Userid, Name, Cardnum, MgFlag, Pwd, Groupid, UserFlag FROM Userinfo ORDER BY ")
                + numericUserid(run.db))) {
        databaseFailed(run, q);
        return std::nullopt;
    }
    while (q.next()) {
        bool ok = false;
        BackupUser u;
        u.userId = q.value(0).toString().trimmed().toULongLong(&ok);
        // Ids that are not unsigned numbers are kept in badIds and skipped; each user file reports
        // them.
        if (!ok) {
            badIds << q.value(0).toString();
            continue;
        }
        u.name = q.value(1).toString();
        u.card = q.value(2).toString().trimmed();
        // Only MgFlag 3 counts as administrator.
        u.administrator = q.value(3).toInt() == 3;
        u.password = q.value(4).toString();
        u.group = q.value(5).toInt();
        u.userFlag = q.value(6).toInt();
        people.push_back(std::move(u));
    }
    return people;
}

void writeFailed(const UsbRun &run, const QString &path, const QString &error)
{
    run.line(core::FormatLangText(run.texts.writeFailed, {path, error}));
}

// False when the file could not be written (the old one stays).
bool exportUsers(const UsbRun &run, UserFileLayout layout, const QString &path, const std::vector<BackupUser> &people,
                 const QStringList &badIds)
{
    BackupFile file(path, UserFileHeader(layout, 0));
    if (!file.isOpen()) {
        writeFailed(run, path, file.error());
        return false;
    }
    // The skipped ids are reported once for each user file written.
    for (const QString &id : badIds)
        run.line(core::FormatLangText(run.texts.personNotWritten, {id}));
    for (size_t i = 0; i < people.size() && !run.stopped(); ++i) {
        QByteArray record;
        // A person that AppendBackupUser refuses is left out and reported; the rest are still
        // written.
        if (AppendBackupUser(layout, people[i], record) == BackupUserError::None)
            file.append(record);
        else
            run.line(core::FormatLangText(run.texts.personNotWritten, {QString::number(people[i].userId)}));
        run.gauge(qint64(i) + 1, qint64(people.size()));
    }
    // A stop discards the partial file and returns true, so the run ends Stopped rather than
    // Failed.
    if (run.stopped()) {
        file.discard();
        return true;
    }
    QString error;
    if (!file.commit(error)) {
        writeFailed(run, path, error);
        return false;
    }
    run.stampedLine(run.texts.usersSavedTo + path);
    return true;
}

// Ends a template file: an empty one is dropped along with the old file of that name.
bool finishTemplateFile(const UsbRun &run, BackupFile &file)
{
    // With no records the new file is dropped and the old one of that name removed, so templates
    // from an earlier backup do not remain.
    if (file.count() == 0) {
        file.discard();
        QFile::remove(file.path());
        return true;
    }
    QString error;
    if (file.commit(error))
        return true;
    writeFailed(run, file.path(), error);
    return false;
}

// False when the templates could not be read or a file not written (the old files stay).
bool exportTemplates(const UsbRun &run, TemplateStep step, const QString &root, const QString &targetPath)
{
    QString filter;
    switch (step) {
    case TemplateStep::FirstTwoFingers: filter = QStringLiteral("Fingerid < 2"); break;
    case TemplateStep::AllFingers: filter = QStringLiteral("Fingerid < 10"); break;
    case TemplateStep::Face: filter = QStringLiteral("Fingerid = 10"); break;
    }
    const QString from = QStringLiteral(" FROM UserFinger WHERE ") + filter;
    QSqlQuery count(run.db);
    // The count feeds the gauge, and an empty selection returns before any file is opened, so the
    // old files are kept.
    if (!count.exec(QStringLiteral("SELECT COUNT(*)") + from) || !count.next()) {
        databaseFailed(run, count);
        return false;
    }
    const qint64 rows = count.value(0).toLongLong();
    if (rows == 0)
        return true;

    const bool face = step == TemplateStep::Face;
    const TemplateFileLayout targetLayout = face ? TemplateFileLayout::Face : TemplateFileLayout::Finger338;
    BackupFile target(targetPath, CountHeader(0));
    std::unique_ptr<BackupFile> large;
    // Finger steps also write BAK-M.ZW at the disk root, even when targetPath is inside QUELT-C.
    if (!face)
        large = std::make_unique<BackupFile>(TargetPath(root, QStringLiteral("BAK-M.ZW")), CountHeader(0));
    if (!target.isOpen() || (large && !large->isOpen())) {
        // When both files failed to open, the target is the one reported.
        const BackupFile &failed = target.isOpen() ? *large : target;
        writeFailed(run, failed.path(), failed.error());
        return false;
    }

    QSqlQuery q(run.db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Userid, Fingerid, FPTemplate") + from + QStringLiteral(" ORDER BY ")
                + numericUserid(run.db) + QStringLiteral(", Fingerid"))) {
        databaseFailed(run, q);
        target.discard();
        if (large)
            large->discard();
        return false;
    }
    qint64 done = 0;
    while (!run.stopped() && q.next()) {
        BackupTemplate t;
        bool ok = false;
        t.userId = q.value(0).toString().trimmed().toULongLong(&ok);
        t.fingerId = q.value(1).toInt();
        t.bytes = q.value(2).toByteArray();
        QByteArray record;
        // Rows with a non-numeric id or an empty template are skipped without a line but still
        // move the gauge.
        if (ok && !t.bytes.isEmpty()) {
            // A template that does not fit the Finger338 layout goes to the Finger6144 file; in
            // the face step it is dropped.
            if (AppendBackupTemplate(targetLayout, t, record))
                target.append(record);
            else if (large && AppendBackupTemplate(TemplateFileLayout::Finger6144, t, record))
                large->append(record);
        }
        run.gauge(++done, rows);
    }
    if (run.stopped()) {
        target.discard();
        if (large)
            large->discard();
        return true;
    }
    // Both files are finished even when the first fails, so one failure does not stop the other
    // from being written.
    const bool written = finishTemplateFile(run, target);
    const bool largeWritten = !large || finishTemplateFile(run, *large);
    // Only the target file gets a saved line.
    if (written)
        run.stampedLine(run.texts.templatesSavedTo + targetPath);
    return written && largeWritten;
}

// The QUELT-C folder of the disk, made when missing; empty when it cannot be made.
QString queltFolder(const QString &root)
{
    QString existing = FindEntry(root, kQueltFolder);
    if (QFileInfo(existing).isDir())
        return existing;
    // When an entry of that name exists but is not a folder, nothing is made and empty is
    // returned.
    if (!existing.isEmpty() || !QDir(root).mkdir(kQueltFolder))
        return {};
    return QDir(root).filePath(kQueltFolder);
}

void stepTitle(const UsbRun &run, const char *title)
{
    // An empty line separates the steps in the run's output.
    run.line(QString());
    run.line(QString::fromLatin1(title));
}

} // namespace

int CountPeople(QSqlDatabase db)
{
    QSqlQuery q(db);
    // A failed query gives zero, the same as an empty table.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Userinfo")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

UsbOutcome BackupPeopleToDisk(const QString &root, const UsbRun &run)
{
    run.stampedLine(run.texts.backupStart);
    QStringList badIds;
    // The people are loaded once and shared by the three user files, so all of them hold the same
    // list.
    const std::optional<std::vector<BackupUser>> loaded = loadPeople(run, badIds);
    // A database failure ends the run before any file is touched.
    if (!loaded)
        return UsbOutcome::Failed;
    const std::vector<BackupUser> &people = *loaded;
    bool ok = true;

    // Each step runs only when no stop came before it.
    if (!run.stopped()) {
        stepTitle(run, "For LJ82/MQ59/Z48+/R741...");
        ok &= exportUsers(run, UserFileLayout::Yg5, TargetPath(root, QStringLiteral("BAK.YG5")), people, badIds);
        if (!run.stopped())
            ok &= exportTemplates(run, TemplateStep::FirstTwoFingers, root, TargetPath(root, QStringLiteral("BAK.ZW")));
    }
    if (!run.stopped()) {
        stepTitle(run, "For K8/K4/K7");
        const QString quelt = queltFolder(root);
        if (quelt.isEmpty()) {
            // There is no error text for a folder that could not be made.
            writeFailed(run, QDir(root).filePath(kQueltFolder), QString());
            ok = false;
        } else {
            ok &= exportUsers(run, UserFileLayout::QueltYg, TargetPath(quelt, QStringLiteral("YG")), people, badIds);
            if (!run.stopped())
                ok &= exportTemplates(run, TemplateStep::AllFingers, root, TargetPath(quelt, QStringLiteral("ZW")));
        }
    }
    if (!run.stopped()) {
        stepTitle(run, "For XR6285/XR7413");
        ok &= exportUsers(run, UserFileLayout::Yg2, TargetPath(root, QStringLiteral("BAK.YG2")), people, badIds);
        if (!run.stopped())
            ok &= exportTemplates(run, TemplateStep::AllFingers, root, TargetPath(root, QStringLiteral("BAK.ZW2")));
    }
    if (!run.stopped()) {
        stepTitle(run, "For Mirovela 7");
        ok &= exportTemplates(run, TemplateStep::Face, root, TargetPath(root, QStringLiteral("BAK.FAC")));
        // The gauge is set to full once the last step is done.
        run.gauge(100, 100);
    }
    // A stop outranks any failure in the outcome.
    if (run.stopped())
        return UsbOutcome::Stopped;
    if (!ok)
        return UsbOutcome::Failed;
    run.line(QString());
    run.stampedLine(run.texts.backupDone);
    return UsbOutcome::Completed;
}

} // namespace terminals::usb
