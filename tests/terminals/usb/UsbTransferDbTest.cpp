// The disk transfers against a real database (SQLite and PostgreSQL) and a temporary folder as the
// disk: records in (unknown people, duplicates, terminal numbers, records.csv), people and
// templates through a backup and a restore into an empty database, refused files that store
// nothing, other database errors told as themselves and ending the transfer as failed, and a
// stopped backup that leaves the old files.

#include "core/jobs/JobProgress.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/UsbDiskFixture.h"
#include "terminals/usb/DiskBackup.h"
#include "terminals/usb/DiskPeopleImport.h"
#include "terminals/usb/DiskRecordImport.h"
#include "terminals/usb/UsbDiskJob.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <algorithm>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

using namespace terminals::usb;
using testsupport::Backend;
using Fixture = testsupport::UsbDiskFixture;

namespace {

// Collects the memo lines; stopWhen may ask for Stop once a line has come.
class MemoProgress : public core::JobProgress {
public:
    // Keeps only the latest status text.
    void progressText(const QString &t) override { label = t; }
    // Every memo line is kept in order. Once stopWhen accepts a line, stop stays set for the rest
    // of the run, since nothing resets it.
    void progressLine(const QString &line) override
    {
        lines << line;
        if (stopWhen && stopWhen(line))
            stop = true;
    }
    void progressPercent(int) override {}
    // The code under test sees the stop only when it next polls here, after the line that set it.
    bool stopRequested() const override { return stop; }

    // Matches part of any line, so tests can look for a marker plus a path or number without the
    // rest of the line.
    bool has(const QString &part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&part](const QString &l) { return l.contains(part); });
    }

    QStringList lines;
    QString label;
    bool stop = false;
    // May be empty; progressLine checks it before calling.
    std::function<bool(const QString &)> stopWhen;
};

// Gives each message kind a distinct upper-case marker, so tests can find each message by its
// text. The %d and %s places are filled by the code under test, e.g. "RECORDS 3/1" for three read
// and one stored. failed is not set here.
UsbTexts texts()
{
    UsbTexts t;
    t.noRecordFiles = QStringLiteral("NO-RECORD-FILES");
    t.noUserFiles = QStringLiteral("NO-USER-FILES");
    t.usersSavedTo = QStringLiteral("USERS-SAVED:");
    t.templatesSavedTo = QStringLiteral("TEMPLATES-SAVED:");
    t.unknownPerson = QStringLiteral("UNKNOWN");
    t.duplicate = QStringLiteral("DUPLICATE");
    t.badFile = QStringLiteral("BAD-FILE");
    t.recordsSummary = QStringLiteral("RECORDS %d/%d");
    t.usersSummary = QStringLiteral("USERS %d/%d");
    t.templatesSummary = QStringLiteral("TEMPLATES %d/%d");
    t.shortOfCount = QStringLiteral("SHORT %d/%d");
    t.badCsvLine = QStringLiteral("BAD-LINE %d");
    t.databaseError = QStringLiteral("DB-ERROR %s");
    t.personNotWritten = QStringLiteral("NOT-WRITTEN %s");
    t.writeFailed = QStringLiteral("WRITE-FAILED %s");
    t.cannotOpen = QStringLiteral("CANNOT-OPEN %s");
    t.notRegularFile = QStringLiteral("NOT-REGULAR %s");
    t.fileTooLarge = QStringLiteral("TOO-LARGE %s %d");
    t.moreRefused = QStringLiteral("MORE %d");
    t.badMachineFolder = QStringLiteral("BAD-FOLDER %s");
    t.userRefused = QStringLiteral("USER-REFUSED %s %s");
    t.badUserid = QStringLiteral("BAD-USERID");
    t.badNameText = QStringLiteral("BAD-NAME");
    t.nameTooLong = QStringLiteral("NAME-TOO-LONG");
    t.recordsNotStored = QStringLiteral("RECORDS-NOT-STORED %s");
    t.peopleNotStored = QStringLiteral("PEOPLE-NOT-STORED %s");
    return t;
}

// Punch times in March 2026, given as day, hour and optional minute.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }

// Every test runs once per backend, as instantiated at the end of the file.
class UsbTransferDb : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        // Each test gets its own SchemaDatabase. Tests that need a second, empty one make it
        // themselves.
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
    }

    // Built anew on each call but sharing one progress, so the memo lines of several transfers in
    // one test add up in the same list.
    UsbRun run() { return UsbRun{progress, database->db(), t}; }

    // A failed ASSERT in this helper returns from the helper only, and the test goes on.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(database->db());
        if (values.isEmpty()) { // DDL cannot be a prepared statement on PostgreSQL
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            return;
        }
        // Values are bound by position, in the order of the question marks.
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    // Gives an invalid QVariant when the query fails or finds no row. toInt() turns that into 0
    // and toString() into an empty string.
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(database->db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    int count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // The id is stored both as Userid and as UserCode. By default MgFlag, UserFlag and Groupid are
    // 1.
    void addPerson(const QString &id, const QString &name, const QString &pwd, const QString &card, int mgFlag = 1,
                   int userFlag = 1, int group = 1)
    {
        exec(QStringLiteral("INSERT INTO Userinfo (Userid, UserCode, Name, Pwd, Cardnum, MgFlag, UserFlag, Groupid) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, id, name, pwd, card, mgFlag, userFlag, group});
    }
    // A rule of the database that refuses the rows of table for one person.
    void refuseInserts(const QString &table, const QString &userid)
    {
        // The trigger name joins table and id, e.g. refuse_Checkinout15. Both backends abort the
        // insert with the message "refused by a rule", which tests look for in the memo.
        const QString name = QStringLiteral("refuse_") + table + userid;
        if (GetParam() == Backend::Sqlite) {
            exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN NEW.Userid = '%3' "
                                "BEGIN SELECT RAISE(ABORT, 'refused by a rule'); END")
                     .arg(name, table, userid));
            return;
        }
        // PostgreSQL triggers call a function, so the function is created first under the same
        // name and then bound to each row's insert.
        exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF NEW.Userid = '%2' THEN "
                            "RAISE EXCEPTION 'refused by a rule'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                 .arg(name, userid));
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                 .arg(name, table));
    }
    void addTemplate(const QString &id, int finger, const QByteArray &bytes)
    {
        exec(QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES (?, ?, ?)"), {id, finger, bytes});
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    // The disk is a temporary folder provided by the fixture.
    Fixture disk;
    MemoProgress progress;
    // texts() is called once per test object, so a test may change t (as one does with failed)
    // without affecting others.
    UsbTexts t = texts();
};

TEST_P(UsbTransferDb, RecordsFromMachineFoldersQueltAndCsv)
{
    // Two known people. The disk also holds a punch of id 99, who is not in Userinfo.
    addPerson(QStringLiteral("12"), QStringLiteral("Ann"), {}, {});
    addPerson(QStringLiteral("13"), QStringLiteral("Bo"), {}, {});
    // Terminal number 5 has Clientid '7', which ties machine folder 7 to it.
    exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName) VALUES (5, '7', 'Gate')"));
    // A stored punch of 13 at 09:00 on the 2nd, so the same punch on the disk is a duplicate.
    exec(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Checktype, Sensorid, WorkType, AttFlag) "
                        "VALUES ('13', '2026-03-02 09:00:00', 0, 1, 0, 1)"));
    // Machine folder 7 is terminal 5; folder 8 has no terminal and keeps its number; QUELT-C is 0.
    disk.write(QStringLiteral("7/BAK.KQ"), Fixture::recordsFile({{12, at(2, 8), 15, 3, true, 77}, {13, at(2, 9)}, {99, at(2, 10)}}));
    // Lower-case "bak.kq" and "quelt-c/1kq" are found just like "BAK.KQ".
    disk.write(QStringLiteral("8/bak.kq"), Fixture::recordsFile({{12, at(3, 8)}}));
    disk.write(QStringLiteral("quelt-c/1kq"), Fixture::recordsFile({{13, at(4, 8)}}));
    disk.write(QStringLiteral("Records.CSV"), "h1,h2\n1,1,12,Ann,1,2026-03-05,08:00:00,,,,,2\n1,1,1x,Bo,1,2026-03-05,08:00:00,,,,,1\n");

    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), run()), UsbOutcome::Completed);

    // Five rows: the stored one, plus 12 from folders 7 and 8, 13 from QUELT-C and 12 from the
    // CSV. 13's 09:00 duplicate and 99 are not added.
    EXPECT_EQ(count(QStringLiteral("Checkinout")), 5);
    QSqlQuery q(database->db());
    // Columns 1–6 are Checktime, Checktype, OpenDoorFlag, Sensorid, WorkType and AttFlag.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Userid, Checktime, Checktype, OpenDoorFlag, Sensorid, WorkType, AttFlag "
                                      "FROM Checkinout WHERE Userid = '12' ORDER BY Checktime")));
    ASSERT_TRUE(q.next());
    // This is the punch from folder 7. Status 3 is stored as Checktype, door opened as
    // OpenDoorFlag, terminal 5 as Sensorid, work code 77 as WorkType and verify mode 15 as
    // AttFlag.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2026-03-02 08:00:00"));
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_TRUE(q.value(3).toBool());
    EXPECT_EQ(q.value(4).toInt(), 5);
    EXPECT_EQ(q.value(5).toInt(), 77);
    EXPECT_EQ(q.value(6).toInt(), 15);
    ASSERT_TRUE(q.next());
    // Folder 8 has no terminal, so Sensorid keeps the folder number 8.
    EXPECT_EQ(q.value(4).toInt(), 8);
    ASSERT_TRUE(q.next()); // from records.csv
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2026-03-05 08:00:00"));
    // CSV status 2 becomes Checktype 1, and Mode 1 becomes AttFlag 16.
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(6).toInt(), 16);
    // QUELT-C punches are stored with Sensorid 0.
    EXPECT_EQ(value(QStringLiteral("SELECT Sensorid FROM Checkinout WHERE Userid = '13' AND Checktime = '2026-03-04 08:00:00'")).toInt(), 0);

    // Unknown and duplicate memo lines name the id and time of the punch.
    EXPECT_TRUE(progress.has(QStringLiteral("UNKNOWN 99 2026-03-02 10:00:00")));
    EXPECT_TRUE(progress.has(QStringLiteral("DUPLICATE 13 2026-03-02 09:00:00")));
    EXPECT_TRUE(progress.has(QStringLiteral("RECORDS 3/1"))); // machine 7: three read, one stored
    EXPECT_TRUE(progress.has(QStringLiteral("BAD-LINE 3")));
    EXPECT_TRUE(progress.has(QStringLiteral("RECORDS 2/1"))); // records.csv
    // Nothing here is a database error, so no DB-ERROR line appears.
    EXPECT_FALSE(progress.has(QStringLiteral("DB-ERROR")));
}

TEST_P(UsbTransferDb, RefusedFilesStoreNothingAndAShortFileKeepsItsRows)
{
    addPerson(QStringLiteral("12"), QStringLiteral("Ann"), {}, {});
    // One record plus a stray byte: the whole file is refused.
    disk.write(QStringLiteral("1/bak.kq"), Fixture::recordsFile({{12, at(2, 8)}}) + "x");
    // Count 5 with two records: both are stored, and the memo says SHORT 5/2.
    disk.write(QStringLiteral("2/bak.kq"), Fixture::recordsFile({{12, at(3, 8)}, {12, at(3, 9)}}, 5));
    disk.write(QStringLiteral("records.csv"), "header without comma\n1,1,12,Ann,1,2026-03-05,08:00:00\n");
    // One byte short of one record: the file is refused, so person 40 is not stored.
    disk.write(QStringLiteral("BAK.YG5"), Fixture::userFile(Fixture::UserLayout::Yg5, {{40, {}, {}, QStringLiteral("X")}}).chopped(1));
    // Count 3 with one person: person 41 is stored and the memo says SHORT 3/1.
    disk.write(QStringLiteral("bak.yg2"), Fixture::userFile(Fixture::UserLayout::Yg2, {{41, {}, {}, QStringLiteral("Y")}}, 3));
    // Two bytes that form no template file.
    disk.write(QStringLiteral("BAK.ZW"), "ab");

    // Refused files do not fail the transfer; it still ends as Completed.
    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), run()), UsbOutcome::Completed);
    // Only the two records of folder 2 are stored.
    EXPECT_EQ(count(QStringLiteral("Checkinout")), 2);
    // 17 is the size a count of one allows, and this file holds one byte more.
    EXPECT_TRUE(progress.has(QStringLiteral("TOO-LARGE ") + disk.path(QStringLiteral("1/bak.kq")) + QStringLiteral(" 17")));
    EXPECT_TRUE(progress.has(QStringLiteral("BAD-FILE ") + disk.path(QStringLiteral("records.csv"))));
    EXPECT_TRUE(progress.has(QStringLiteral("SHORT 5/2")));

    // Uses the same progress, so its lines include those of the read above.
    EXPECT_EQ(RestorePeopleFromDisk(disk.root(), run()), UsbOutcome::Completed);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid = '40'")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = '41'")).toString(), QStringLiteral("Y"));
    EXPECT_TRUE(progress.has(QStringLiteral("BAD-FILE ") + disk.path(QStringLiteral("BAK.YG5"))));
    EXPECT_TRUE(progress.has(QStringLiteral("BAD-FILE ") + disk.path(QStringLiteral("BAK.ZW"))));
    EXPECT_TRUE(progress.has(QStringLiteral("SHORT 3/1")));
}

// Crafted disks: links, devices and fifos are not read; a file larger than its count's records or
// than the CSV cap is refused; a folder number no terminal can have is refused; the memo names the
// first hundred refused lines of a file and counts the rest; the CSV is read a line at a time.
TEST_P(UsbTransferDb, CraftedDiskFilesAreRefusedWithTheirCause)
{
    addPerson(QStringLiteral("12"), QStringLiteral("Ann"), {}, {});
    // A folder outside the disk, for a link that points out of it.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("kept.kq"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fixture::recordsFile({{12, at(1, 8)}}));
    }
    // Writing an empty "keep" file creates folder 1, where the link is put.
    disk.write(QStringLiteral("1/keep"), {});
    // bak.kq in folder 1 is a link to a valid record file outside the disk. It is refused as not a
    // regular file, so its record is not stored.
    ASSERT_TRUE(QFile::link(outside, disk.path(QStringLiteral("1")) + QStringLiteral("/bak.kq")));
    disk.write(QStringLiteral("2/keep"), {});
    // A link to a device file, refused the same way.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), disk.path(QStringLiteral("2")) + QStringLiteral("/bak.kq")));
    disk.write(QStringLiteral("3/keep"), {});
    // A fifo must not block the reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(disk.path(QStringLiteral("3")) + QStringLiteral("/bak.kq")).constData(), 0600), 0);
    // Count 1 with three records is larger than the count allows, so the file is refused with 17.
    disk.write(QStringLiteral("4/bak.kq"), Fixture::recordsFile({{12, at(4, 8)}, {12, at(4, 9)}, {12, at(4, 10)}}, 1));
    // 4294967297 is 2^32 + 1.
    disk.write(QStringLiteral("4294967297/bak.kq"), Fixture::recordsFile({{12, at(5, 8)}}));
    // 250 bad lines (id "1x"), then one good one.
    QByteArray csv = "h1,h2\n";
    for (int i = 0; i < 250; ++i)
        csv += "1,1,1x,Bo,1,2026-03-05,08:00:00\n";
    csv += "1,1,12,Ann,1,2026-03-06,08:00:00\n";
    disk.write(QStringLiteral("records.csv"), csv);

    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), run()), UsbOutcome::Completed);
    const QString all = progress.lines.join(QLatin1Char('\n'));
    for (const char *folder : {"1", "2"})
        EXPECT_TRUE(progress.has(QStringLiteral("NOT-REGULAR ") + disk.path(QLatin1String(folder)))) << folder << all.toStdString();
    EXPECT_FALSE(progress.has(disk.path(QStringLiteral("3/bak.kq")) + QStringLiteral("\n"))); // the fifo is not even listed
    EXPECT_TRUE(progress.has(QStringLiteral("TOO-LARGE ") + disk.path(QStringLiteral("4/bak.kq")) + QStringLiteral(" 17")));
    EXPECT_TRUE(progress.has(QStringLiteral("BAD-FOLDER ") + disk.path(QStringLiteral("4294967297"))));
    // Only the first 100 bad lines are named; the other 150 are counted in one MORE line.
    EXPECT_EQ(progress.lines.filter(QStringLiteral("BAD-LINE")).size(), 100);
    EXPECT_TRUE(progress.lines.contains(QStringLiteral("MORE 150"))) << all.toStdString();
    // 251 lines read, and only the good one is stored.
    EXPECT_TRUE(progress.has(QStringLiteral("RECORDS 251/1")));
    EXPECT_EQ(count(QStringLiteral("Checkinout")), 1) << "only the good line of records.csv";

    // Over the CSV cap: refused before a line is read.
    MemoProgress capped;
    UsbRun small{capped, database->db(), t};
    // One byte below the file's size, so the cap refuses the CSV before any line is read. The
    // absence of BAD-LINE is what shows this, since the good line would only be a duplicate now.
    small.csvMaxBytes = csv.size() - 1;
    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), small), UsbOutcome::Completed);
    EXPECT_TRUE(capped.has(QStringLiteral("TOO-LARGE ") + disk.path(QStringLiteral("records.csv"))));
    EXPECT_FALSE(capped.has(QStringLiteral("BAD-LINE")));
    EXPECT_EQ(count(QStringLiteral("Checkinout")), 1);
}

// The person editor's rules hold for a restore: the all-zero record (user 0, no name), a 13-digit
// id and a name that is no text (bytes that are no UTF-16, 0xFF bytes read as U+FFFF, other
// non-characters, a surrogate without its partner) are each refused with the cause; good ones,
// a character beyond U+FFFF included, are stored.
TEST_P(UsbTransferDb, RestoredUsersBreakingTheEditorsRulesAreRefused)
{
    // Builds a QString unit by unit with no check, so broken UTF-16 can be put into a name.
    const auto text = [](std::initializer_list<char16_t> units) {
        QString s;
        for (char16_t u : units)
            s.append(QChar(u));
        return s;
    };
    // Ids 50 and 52–56; 51 is kept for a good name.
    const struct {
        quint64 id;
        QString name;
    } badNames[] = {
        {50, text({u'A', 0xDC00, u'B'})},     // a low surrogate alone
        {52, text({0x00FF, 0xFFFF, 0xFFFF})}, // 0xFF bytes
        {53, text({u'A', 0xFDD0})},           // a non-character of the BMP
        {54, text({0xD83F, 0xDFFE})},         // U+1FFFE, a non-character beyond it
        {55, text({u'A', 0xD800})},           // a high surrogate at the end
        {56, text({0xFFFE, u'B'})},
    };
    // People that must pass or fail: id 0 with nothing else set, a 13-digit id, a plain good name,
    // and a name with a character outside the BMP.
    std::vector<Fixture::Person> people = {{0, {}, {}, {}, 0, 0, false},
                                           {1000000000000ull, {}, {}, QStringLiteral("Thirteen")},
                                           {51, {}, {}, QStringLiteral("Good")},
                                           {57, {}, {}, text({u'Z', 0xD840, 0xDC00})}}; // U+20000
    for (const auto &b : badNames)
        people.push_back({b.id, {}, {}, b.name});
    // One YG5 file holds all ten people.
    disk.write(QStringLiteral("BAK.YG5"), Fixture::userFile(Fixture::UserLayout::Yg5, people));
    // Refused people do not fail the restore.
    EXPECT_EQ(RestorePeopleFromDisk(disk.root(), run()), UsbOutcome::Completed);
    const QString all = progress.lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(progress.has(QStringLiteral("USER-REFUSED 0 BAD-USERID"))) << all.toStdString();
    EXPECT_TRUE(progress.has(QStringLiteral("USER-REFUSED 1000000000000 BAD-USERID"))) << all.toStdString();
    for (const auto &b : badNames)
        EXPECT_TRUE(progress.has(QStringLiteral("USER-REFUSED %1 BAD-NAME").arg(b.id))) << all.toStdString();
    // Ten are read; only 51 and 57 are stored.
    EXPECT_TRUE(progress.has(QStringLiteral("USERS %1/2").arg(people.size()))) << all.toStdString();
    EXPECT_EQ(count(QStringLiteral("Userinfo")), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = '51'")).toString(), QStringLiteral("Good"));
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = '57'")).toString(),
              text({u'Z', 0xD840, 0xDC00}));
}

TEST_P(UsbTransferDb, StopEndsTheCsvImportWithTheRowsBeforeIt)
{
    disk.write(QStringLiteral("records.csv"), "a,b\n1,1,12,A,1,2026-03-05,08:00:00\n2,1,zz,B,1,2026-03-05,09:00:00\n"
                                              "3,1,13,C,1,2026-03-05,10:00:00\n");
    // Stop is asked for as soon as the bad line is reported.
    progress.stopWhen = [](const QString &line) { return line.startsWith(QLatin1String("BAD-LINE")); };
    // The stop ends the CSV import as Stopped. The row read before it is kept, and the one after
    // is never stored.
    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), run()), UsbOutcome::Stopped);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Checkinout WHERE Userid = '12'")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("Checkinout")), 1);
}

TEST_P(UsbTransferDb, NoFilesAtAll)
{
    // A file of no known name gives NothingFound for both transfers.
    disk.write(QStringLiteral("notes.txt"), "x");
    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), run()), UsbOutcome::NothingFound);
    EXPECT_EQ(RestorePeopleFromDisk(disk.root(), run()), UsbOutcome::NothingFound);
    // For NothingFound in a restore, the text is the noUserFiles message.
    EXPECT_EQ(OutcomeText(UsbTransfer::RestorePeople, UsbOutcome::NothingFound, t), QStringLiteral("NO-USER-FILES"));
}

// Back up a small personnel, then restore it into an empty database: the same people, cards,
// passwords and templates.
TEST_P(UsbTransferDb, BackupThenRestoreIntoAnEmptyDatabase)
{
    // Ann has a leading-zero password, card 1,000,000 and group 2. Bo has MgFlag 3, user flag 4
    // and card 16777216. Cy has a six-digit password, user flag 0 and group 3.
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("0012"), QStringLiteral("1000000"), 1, 1, 2);
    addPerson(QStringLiteral("20"), QStringLiteral("Bo"), {}, QStringLiteral("16777216"), 3, 4, 1);
    addPerson(QStringLiteral("300"), QStringLiteral("Cy"), QStringLiteral("123456"), {}, 1, 0, 3);
    // Seven digits fit the 4-byte field of BAK.YG5 only.
    addPerson(QStringLiteral("4000"), QStringLiteral("Di"), QStringLiteral("1234567"), {});
    const QByteArray t338 = Fixture::templateBytes(Fixture::TemplateLayout::Finger338, 'a');
    const QByteArray t6144 = Fixture::templateBytes(Fixture::TemplateLayout::Finger6144, 'b');
    const QByteArray face = Fixture::templateBytes(Fixture::TemplateLayout::Face, 'c');
    // Ann has two 338-byte templates, fingers 0 and 5.
    addTemplate(QStringLiteral("1"), 0, t338);
    addTemplate(QStringLiteral("1"), 5, t338);
    addTemplate(QStringLiteral("20"), 1, t6144);
    addTemplate(QStringLiteral("20"), 2, QByteArray(500, 'z')); // no layout has this size
    addTemplate(QStringLiteral("300"), 10, face);
    // An old file in lower case, to be replaced under its own spelling.
    disk.write(QStringLiteral("bak.zw2"), "old");

    EXPECT_EQ(BackupPeopleToDisk(disk.root(), run()), UsbOutcome::Completed);
    // Di's seven-digit password fits only BAK.YG5, so the 3-byte layouts leave Di out and report
    // it with this line.
    EXPECT_TRUE(progress.has(QStringLiteral("NOT-WRITTEN 4000")));
    // The old "bak.zw2" keeps its spelling with new content. Every other file is written in upper
    // case.
    EXPECT_EQ(disk.allFiles(), (QStringList{QStringLiteral("BAK-M.ZW"), QStringLiteral("BAK.FAC"), QStringLiteral("BAK.YG2"),
                                            QStringLiteral("BAK.YG5"), QStringLiteral("BAK.ZW"), QStringLiteral("QUELT-C/YG"),
                                            QStringLiteral("QUELT-C/ZW"), QStringLiteral("bak.zw2")}));
    const auto yg5 = Fixture::readUsers(Fixture::UserLayout::Yg5, *disk.read(QStringLiteral("BAK.YG5")));
    ASSERT_TRUE(yg5);
    // BAK.YG5 has all four people, Di included. Bo (MgFlag 3) is written as administrator.
    ASSERT_EQ(yg5->size(), 4u);
    EXPECT_EQ((*yg5)[0], (Fixture::Person{1, QStringLiteral("0012"), QStringLiteral("1000000"), QStringLiteral("Ann"), 2, 1, false}));
    EXPECT_EQ((*yg5)[1].admin, true);
    const auto yg = Fixture::readUsers(Fixture::UserLayout::QueltYg, *disk.read(QStringLiteral("quelt-c/yg")));
    ASSERT_TRUE(yg);
    // QUELT-C/YG has three people, without Di, all in group 1.
    ASSERT_EQ(yg->size(), 3u);
    EXPECT_EQ((*yg)[0].group, 1);
    EXPECT_EQ((*yg)[2].group, 1);
    // Bo's flag byte 0xD0 is 0x40, plus 0x80 for administrator, plus 0x10 for the top byte of card
    // 16777216.
    EXPECT_EQ(Fixture::userFlagByte(Fixture::UserLayout::QueltYg, *disk.read(QStringLiteral("QUELT-C/YG")), 1), 0xD0);
    // BAK.ZW holds only Ann's finger 0, while BAK.ZW2 holds fingers 0 and 5.
    EXPECT_EQ(Fixture::readTemplates(Fixture::TemplateLayout::Finger338, *disk.read(QStringLiteral("BAK.ZW"))),
              (std::vector<Fixture::Template>{{1, 0, t338}}));
    EXPECT_EQ(Fixture::readTemplates(Fixture::TemplateLayout::Finger338, *disk.read(QStringLiteral("BAK.ZW2"))),
              (std::vector<Fixture::Template>{{1, 0, t338}, {1, 5, t338}}));
    // Bo's 6144-byte template goes to BAK-M.ZW and Cy's face template to BAK.FAC. The 500-byte one
    // is in no file.
    EXPECT_EQ(Fixture::readTemplates(Fixture::TemplateLayout::Finger6144, *disk.read(QStringLiteral("BAK-M.ZW"))),
              (std::vector<Fixture::Template>{{20, 1, t6144}}));
    EXPECT_EQ(Fixture::readTemplates(Fixture::TemplateLayout::Face, *disk.read(QStringLiteral("BAK.FAC"))),
              (std::vector<Fixture::Template>{{300, 10, face}}));

    // Into an empty database.
    testsupport::SchemaDatabase empty(GetParam());
    // A second, empty database for restoring everything just written.
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    MemoProgress restoreProgress;
    // The restore has its own progress, so the DB-ERROR check sees only the restore's lines.
    EXPECT_EQ(RestorePeopleFromDisk(disk.root(), UsbRun{restoreProgress, empty.db(), t}), UsbOutcome::Completed);
    EXPECT_FALSE(restoreProgress.has(QStringLiteral("DB-ERROR"))) << restoreProgress.lines.join(QLatin1Char('\n')).toStdString();
    QSqlQuery q(empty.db());
    // Userid is sorted as a number through the dialect, so "1", "20", "300", "4000" come in
    // numeric order on both backends.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Userid, Name, Pwd, Cardnum, MgFlag, UserFlag, Groupid, UserCode FROM Userinfo "
                                      "ORDER BY ") + empty.dialect().numeric(QStringLiteral("Userid"))));
    struct Row {
        const char *id, *name, *pwd, *card;
        int mg, flag, group;
    };
    // The last file read (BAK.YG2) decides the group; YG and YG2 store modes that round-trip 1-5.
    for (const Row &r : {Row{"1", "Ann", "0012", "1000000", 1, 1, 2}, Row{"20", "Bo", "", "16777216", 3, 4, 1},
                         Row{"300", "Cy", "123456", "", 1, 0, 3}, Row{"4000", "Di", "1234567", "", 1, 1, 1}}) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QLatin1String(r.id));
        EXPECT_EQ(q.value(1).toString(), QLatin1String(r.name));
        EXPECT_EQ(q.value(2).toString(), QLatin1String(r.pwd));
        EXPECT_EQ(q.value(3).toString(), QLatin1String(r.card));
        EXPECT_EQ(q.value(4).toInt(), r.mg);
        EXPECT_EQ(q.value(5).toInt(), r.flag);
        EXPECT_EQ(q.value(6).toInt(), r.group);
        // UserCode is restored equal to Userid.
        EXPECT_EQ(q.value(7).toString(), QLatin1String(r.id));
    }
    // Exactly four people. Di, missing from three user files, is still restored from BAK.YG5 with
    // the seven-digit password.
    EXPECT_FALSE(q.next());
    QSqlQuery f(empty.db());
    ASSERT_TRUE(f.exec(QStringLiteral("SELECT Userid, Fingerid, FPTemplate FROM UserFinger ORDER BY Userid, Fingerid")));
    std::vector<Fixture::Template> stored;
    while (f.next())
        stored.push_back({f.value(0).toString().toULongLong(), f.value(1).toInt(), f.value(2).toByteArray()});
    // All four templates that were written come back. The 500-byte one, never written, does not.
    EXPECT_EQ(stored, (std::vector<Fixture::Template>{{1, 0, t338}, {1, 5, t338}, {20, 1, t6144}, {300, 10, face}}));
}

// Each layout alone carries the people back: a disk holding only that layout's files restores
// the same people, cards, passwords and templates (within what the layout keeps).
TEST_P(UsbTransferDb, EachLayoutAloneRestoresThePeople)
{
    // Ann has MgFlag 3, user flag 2 and group 4. Bo has no password or card, user flag 5 and group
    // 2.
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("0012"), QStringLiteral("1000000"), 3, 2, 4);
    addPerson(QStringLiteral("20"), QStringLiteral("Bo"), {}, {}, 1, 5, 2);
    const QByteArray t338 = Fixture::templateBytes(Fixture::TemplateLayout::Finger338, 'a');
    const QByteArray t6144 = Fixture::templateBytes(Fixture::TemplateLayout::Finger6144, 'b');
    const QByteArray face = Fixture::templateBytes(Fixture::TemplateLayout::Face, 'c');
    addTemplate(QStringLiteral("1"), 1, t338);
    addTemplate(QStringLiteral("20"), 0, t6144);
    addTemplate(QStringLiteral("20"), 10, face);
    // One full backup makes the files that each pass below copies a part of.
    ASSERT_EQ(BackupPeopleToDisk(disk.root(), run()), UsbOutcome::Completed);

    struct Layout {
        QStringList files;
        int groupOfAnn, groupOfBo; // QUELT-C/YG always carries group 1
        std::vector<Fixture::Template> templates;
    };
    // The first set carries all three templates. QUELT-C and the YG2 set carry only the 338-byte
    // one.
    const Layout layouts[] = {
        {{QStringLiteral("BAK.YG5"), QStringLiteral("BAK.ZW"), QStringLiteral("BAK-M.ZW"), QStringLiteral("BAK.FAC")}, 4, 2,
         {{1, 1, t338}, {20, 0, t6144}, {20, 10, face}}},
        {{QStringLiteral("QUELT-C/YG"), QStringLiteral("QUELT-C/ZW")}, 1, 1, {{1, 1, t338}}},
        {{QStringLiteral("BAK.YG2"), QStringLiteral("BAK.ZW2")}, 4, 2, {{1, 1, t338}}},
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.files.first().toStdString());
        // A fresh disk per layout, holding only that layout's files.
        Fixture alone;
        for (const QString &file : layout.files)
            alone.write(file.toLower(), disk.read(file).value_or(QByteArray())); // names in another case
        // A fresh empty database per layout, so no layout sees rows from another.
        testsupport::SchemaDatabase empty(GetParam());
        ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
        MemoProgress memo;
        EXPECT_EQ(RestorePeopleFromDisk(alone.root(), UsbRun{memo, empty.db(), t}), UsbOutcome::Completed);

        QSqlQuery q(empty.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Userid, Name, Pwd, Cardnum, MgFlag, UserFlag, Groupid FROM Userinfo ORDER BY ")
                           + empty.dialect().numeric(QStringLiteral("Userid"))));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("1"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("Ann"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("0012"));
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("1000000"));
        // MgFlag 3 and user flag 2 survive every layout.
        EXPECT_EQ(q.value(4).toInt(), 3);
        EXPECT_EQ(q.value(5).toInt(), 2);
        EXPECT_EQ(q.value(6).toInt(), layout.groupOfAnn);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("20"));
        EXPECT_EQ(q.value(2).toString(), QString());
        EXPECT_EQ(q.value(3).toString(), QString());
        EXPECT_EQ(q.value(4).toInt(), 1);
        EXPECT_EQ(q.value(5).toInt(), 5);
        // Only the group depends on the layout: 1 and 1 from QUELT-C/YG, and 4 and 2 otherwise.
        EXPECT_EQ(q.value(6).toInt(), layout.groupOfBo);
        EXPECT_FALSE(q.next());

        QSqlQuery f(empty.db());
        ASSERT_TRUE(f.exec(QStringLiteral("SELECT Userid, Fingerid, FPTemplate FROM UserFinger ORDER BY ")
                           + empty.dialect().numeric(QStringLiteral("Userid")) + QStringLiteral(", Fingerid")));
        std::vector<Fixture::Template> stored;
        while (f.next())
            stored.push_back({f.value(0).toString().toULongLong(), f.value(1).toInt(), f.value(2).toByteArray()});
        EXPECT_EQ(stored, layout.templates);
    }
}

TEST_P(UsbTransferDb, EmptyTemplateFilesAreRemovedAndMixedCaseNamesReplaced)
{
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), {}, {});
    addTemplate(QStringLiteral("1"), 0, QByteArray(77, 'x')); // rows, but none of a written size
    // Old template files in two spellings. With no template of a written size, both are removed
    // rather than overwritten.
    disk.write(QStringLiteral("bak.zw"), "old");
    disk.write(QStringLiteral("Bak-M.zw"), "old");
    // Old user files in mixed case, replaced under those names.
    disk.write(QStringLiteral("Bak.Yg5"), "old");
    disk.write(QStringLiteral("Quelt-C/yg"), "old");

    EXPECT_EQ(BackupPeopleToDisk(disk.root(), run()), UsbOutcome::Completed);
    // No template file is left, BAK.YG2 is new, and the two old user files keep their spellings.
    EXPECT_EQ(disk.allFiles(), (QStringList{QStringLiteral("BAK.YG2"), QStringLiteral("Bak.Yg5"), QStringLiteral("Quelt-C/yg")}));
    // Each user file holds Ann alone.
    EXPECT_EQ(Fixture::readUsers(Fixture::UserLayout::Yg5, *disk.read(QStringLiteral("BAK.YG5")))->size(), 1u);
    EXPECT_EQ(Fixture::readUsers(Fixture::UserLayout::QueltYg, *disk.read(QStringLiteral("QUELT-C/YG")))->size(), 1u);
}

// A backup stopped in the middle of its second file leaves that file and every later one as they
// were, and no temporary files.
TEST_P(UsbTransferDb, StoppedBackupLeavesTheOldFiles)
{
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), {}, {});
    addPerson(QStringLiteral("2"), QStringLiteral("Bo"), QStringLiteral("12345678"), {}); // fits BAK.YG5 only
    addPerson(QStringLiteral("3"), QStringLiteral("Cy"), QStringLiteral("1234567890"), {}); // fits none
    addPerson(QStringLiteral("4"), QStringLiteral("Di"), {}, {});
    // Old versions of four later files that a stop must leave untouched.
    const QStringList old = {QStringLiteral("BAK.ZW"), QStringLiteral("QUELT-C/YG"), QStringLiteral("BAK.YG2"),
                             QStringLiteral("BAK.ZW2")};
    for (const QString &name : old)
        disk.write(name, "previous " + name.toLatin1());
    int refused = 0;
    // refused grows only on NOT-WRITTEN lines, since && skips the increment otherwise. Cy is
    // refused in BAK.YG5, then Bo is refused in the second file, and that second refusal asks for
    // the stop.
    progress.stopWhen = [&refused](const QString &line) { return line.startsWith(QLatin1String("NOT-WRITTEN")) && ++refused == 2; };

    EXPECT_EQ(BackupPeopleToDisk(disk.root(), run()), UsbOutcome::Stopped);
    // BAK.YG5 was finished before the stop and holds three people, since Cy's ten digits fit
    // nowhere.
    EXPECT_EQ(Fixture::readUsers(Fixture::UserLayout::Yg5, *disk.read(QStringLiteral("BAK.YG5")))->size(), 3u);
    for (const QString &name : old)
        EXPECT_EQ(disk.read(name), "previous " + name.toLatin1()) << name.toStdString();
    // Only the old files plus the new BAK.YG5 remain, so no temporary file is left.
    EXPECT_EQ(disk.allFiles().size(), old.size() + 1) << disk.allFiles().join(QLatin1Char(' ')).toStdString();
}

// A backup whose templates cannot be read fails after the user files: every template file stays
// as it was, and the end says so instead of "done".
TEST_P(UsbTransferDb, FailedBackupLeavesTheOldFiles)
{
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), {}, {});
    const QStringList old = {QStringLiteral("BAK.ZW"), QStringLiteral("BAK-M.ZW"), QStringLiteral("QUELT-C/ZW"),
                             QStringLiteral("BAK.ZW2"), QStringLiteral("BAK.FAC")};
    for (const QString &name : old)
        disk.write(name, "previous " + name.toLatin1());
    // With UserFinger gone, the templates cannot be read. On PostgreSQL, CASCADE also drops the
    // objects that depend on the table.
    exec(GetParam() == Backend::Postgres ? QStringLiteral("DROP TABLE UserFinger CASCADE") : QStringLiteral("DROP TABLE UserFinger"));

    // The database error ends the backup as Failed, not Completed.
    EXPECT_EQ(BackupPeopleToDisk(disk.root(), run()), UsbOutcome::Failed);
    EXPECT_TRUE(progress.has(QStringLiteral("DB-ERROR")));
    for (const QString &name : old)
        EXPECT_EQ(disk.read(name), "previous " + name.toLatin1()) << name.toStdString();
    // User files come before templates, so BAK.YG2 is already new and holds Ann.
    EXPECT_EQ(Fixture::readUsers(Fixture::UserLayout::Yg2, *disk.read(QStringLiteral("BAK.YG2")))->size(), 1u);
    // The five old files plus BAK.YG5, QUELT-C/YG and BAK.YG2.
    EXPECT_EQ(disk.allFiles().size(), old.size() + 3);
    // failed is set only here, since texts() does not set it.
    t.failed = QStringLiteral("FAILED");
    EXPECT_EQ(OutcomeText(UsbTransfer::BackupPeople, UsbOutcome::Failed, t), QStringLiteral("FAILED"));
}

// Other database errors are told as what they are, not as duplicates, and the batch's other
// punches are still stored; the reading ends as failed, its last line naming the error.
TEST_P(UsbTransferDb, OtherDatabaseErrorsAreNotCalledDuplicates)
{
    // A rule aborts inserts for id 15 into Checkinout.
    refuseInserts(QStringLiteral("Checkinout"), QStringLiteral("15"));
    for (const char *id : {"14", "15", "16"})
        addPerson(QString::fromLatin1(id), QStringLiteral("P"), {}, {});
    // Four punches at one time: 14, 15, 16, then 14 again.
    disk.write(QStringLiteral("3/bak.kq"), Fixture::recordsFile({{14, at(2, 8)}, {15, at(2, 8)}, {16, at(2, 8)}, {14, at(2, 8)}}));

    EXPECT_EQ(ReadRecordsFromDisk(disk.root(), run()), UsbOutcome::Failed);
    // 14 and 16 are stored even though 15 failed between them.
    EXPECT_EQ(count(QStringLiteral("Checkinout")), 2);
    EXPECT_TRUE(progress.has(QStringLiteral("refused by a rule")));
    // The second 14 collides with the first, stored earlier from the same file, and is reported as
    // a duplicate.
    EXPECT_TRUE(progress.has(QStringLiteral("DUPLICATE 14 2026-03-02 08:00:00")));
    // 15's failure is reported with the rule's message, not as a duplicate.
    EXPECT_FALSE(progress.has(QStringLiteral("DUPLICATE 15")));
    EXPECT_TRUE(progress.has(QStringLiteral("RECORDS 4/2")));
    ASSERT_FALSE(progress.lines.isEmpty());
    // The last memo line carries the not-stored message with the database's text.
    EXPECT_TRUE(progress.lines.last().contains(QStringLiteral("RECORDS-NOT-STORED"))
                && progress.lines.last().contains(QStringLiteral("refused by a rule")))
        << progress.lines.last().toStdString();
}

// A person or template the database refuses: the others are stored, the restore ends as failed
// and its last line names the error.
TEST_P(UsbTransferDb, RefusedPeopleEndTheRestoreAsFailed)
{
    // Rules refuse person 41 and any template of 42.
    refuseInserts(QStringLiteral("Userinfo"), QStringLiteral("41"));
    refuseInserts(QStringLiteral("UserFinger"), QStringLiteral("42"));
    disk.write(QStringLiteral("BAK.YG5"),
               Fixture::userFile(Fixture::UserLayout::Yg5,
                                 {{40, {}, {}, QStringLiteral("Ann")}, {41, {}, {}, QStringLiteral("Bo")}}));
    const QByteArray bytes = Fixture::templateBytes(Fixture::TemplateLayout::Finger338, 't');
    disk.write(QStringLiteral("BAK.ZW"),
               Fixture::templateFile(Fixture::TemplateLayout::Finger338, {{40, 0, bytes}, {42, 0, bytes}}));

    // The restore ends as Failed even though 40's person and template are stored.
    EXPECT_EQ(RestorePeopleFromDisk(disk.root(), run()), UsbOutcome::Failed);
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = '40'")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(count(QStringLiteral("Userinfo")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UserFinger WHERE Userid = '40'")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("UserFinger")), 1);
    // For both people and templates, two are read and one is stored.
    EXPECT_TRUE(progress.has(QStringLiteral("USERS 2/1")));
    EXPECT_TRUE(progress.has(QStringLiteral("TEMPLATES 2/1")));
    ASSERT_FALSE(progress.lines.isEmpty());
    EXPECT_TRUE(progress.lines.last().contains(QStringLiteral("PEOPLE-NOT-STORED"))
                && progress.lines.last().contains(QStringLiteral("refused by a rule")))
        << progress.lines.last().toStdString();
}

// Each test runs under SQLite and PostgreSQL, with names from BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, UsbTransferDb, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
