// People and templates between the database and the simulated terminal: backup, upload, restore,
// deletion and the template download, on SQLite and PostgreSQL.

#include "CommandTestSupport.h"
#include "support/QtPrinters.h"
#include "core/language/LangFormat.h"
#include "support/SchemaDatabase.h"
#include "terminals/commands/TemplateCommands.h"
#include "terminals/drivers/UserTransfer.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;
using testsupport::Backend;

namespace {

// Rights rows are written for kClient, the ClientNumber the transfers read and write.
class UserTransferDb : public SimTerminalDbTest {
protected:
    // Inserts the person with an empty card, department and group 1, and, unless right is false, a
    // PowerFlag 1 right on kClient.
    void addPerson(const QString &id, const QString &name, const QString &pwd, bool right = true)
    {
        exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Pwd, Cardnum, Deptid, Groupid, UserFlag, MgFlag, admingroupid) "
                            "VALUES (?, ?, ?, '', 1, 1, 0, 1, 0)"),
             {id, name, pwd});
        if (right)
            exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 1)"), {id, kClient});
    }
    // Returns the first column of the first row, or an invalid QVariant when the query fails or
    // finds nothing, which reads as 0 or an empty string.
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
    // Adds the user at id, or overwrites the name and PIN of the one already there.
    void simUser(quint64 id, const char *name, const char *pin)
    {
        sim->withState([&](SimState &s) {
            SimUser &u = s.users[id];
            u.id = id;
            u.name = QByteArray(name);
            u.pin = QString::fromLatin1(pin);
        });
    }

    TransferTexts texts = TransferTexts::builtIn();
};

TEST_P(UserTransferDb, BackupKeepsAnExistingNameAndTakesTheRest)
{
    // Person 5 is already in the database without a right and with password 99, so the backup
    // shows which fields it overwrites.
    addPerson(QStringLiteral("5"), QStringLiteral("Old name"), QStringLiteral("99"), false);
    simUser(5, "New", "0012");
    simUser(6, "Fresh", "");
    sim->withState([](SimState &s) { s.templates[{6, 2}] = QByteArray(kFingerTemplateBytes, 'b'); });

    ASSERT_EQ(BackupUsers(*ctx, database->db(), true, texts), OperationOutcome::Done);
    // The stored name wins over the terminal's, but the password is taken from the terminal.
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = '5'")).toString(), QStringLiteral("Old name"));
    EXPECT_EQ(value(QStringLiteral("SELECT Pwd FROM Userinfo WHERE Userid = '5'")).toString(), QStringLiteral("0012"));
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = '6'")).toString(), QStringLiteral("Fresh"));
    // Both people end with a right on this terminal, including person 5 who had none.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE ClientNumber = ?"), {kClient}).toInt(), 2);
    // Template 2 of person 6 is Fingerid 1; only flagged templates are asked for.
    EXPECT_EQ(value(QStringLiteral("SELECT FPTemplate FROM UserFinger WHERE Userid = '6' AND Fingerid = 1")).toByteArray(),
              QByteArray(kFingerTemplateBytes, 'b'));
    // Only person 6 has a template, so only one template read is sent.
    EXPECT_EQ(sim->requestsOf(cmd::ReadTemplate).size(), 1u);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg22));
}

TEST_P(UserTransferDb, BackupOfAnEmptyTerminal)
{
    ASSERT_EQ(BackupUsers(*ctx, database->db(), false, texts), OperationOutcome::Done);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg49));
    // With no users on the terminal no user-record read is made.
    EXPECT_TRUE(sim->requestsOf(cmd::ReadLongUsers).empty());
}

TEST_P(UserTransferDb, UploadSendsTheSelectionWithRightsAndReportsBadPasswords)
{
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("0012"));
    addPerson(QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("12345678"));
    // Cy has no right on this terminal and is left out of the upload.
    addPerson(QStringLiteral("3"), QStringLiteral("Cy"), QString(), false); // no right on this terminal
    exec(QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES ('1', 0, ?)"),
         {QByteArray(kFingerTemplateBytes, 'a')});
    // A 300-byte row is shorter than kFingerTemplateBytes and is reported, not sent.
    exec(QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES ('1', 1, ?)"), {QByteArray(300, 's')});

    PeopleSelection people{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, std::nullopt};
    ASSERT_EQ(UploadUsers(*ctx, database->db(), people, true, texts), OperationOutcome::Done);
    const SimState s = sim->snapshot();
    // Only Ann reaches the terminal: Bob's 8-digit password cannot be packed and Cy has no right.
    EXPECT_EQ(s.users.size(), 1u);
    EXPECT_EQ(s.users.at(1).pin, QStringLiteral("0012"));
    EXPECT_EQ(s.templates.size(), 1u);
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("2") + texts.BadPassword));
    // The argument 2 is the template number of Fingerid 1, the same mapping the backup test shows
    // from template 2 to Fingerid 1.
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("1") + core::FormatLangText(texts.TemplateTooShort, {2})));
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg33));
    // The gauge ends at 3, the size of the selection, though only one person was sent.
    EXPECT_EQ(report.gauge, 3);
}

// Nothing to send still counts as sent, but the person gets one line: no stored template, or only
// an empty row (dropped on the way). A missing second finger, or a person already reported as
// too short, gets none.
TEST_P(UserTransferDb, UploadWithTemplatesNamesWhoHadNoneToSend)
{
    const QByteArray whole(kFingerTemplateBytes, 'a');
    struct Case {
        const char *id;
        std::vector<QByteArray> rows; // Fingerid 0, 1, ...
        bool noTemplateLine;
    };
    // Person 4 has no rows, 5 only an empty one, 6 a whole template and an empty second, 7 only a
    // short one.
    const Case cases[] = {
        {"4", {}, true},
        {"5", {QByteArray()}, true},
        {"6", {whole, QByteArray()}, false},
        {"7", {QByteArray(300, 's')}, false},
    };
    PeopleSelection people;
    for (const Case &c : cases) {
        addPerson(QString::fromLatin1(c.id), QStringLiteral("P"), QString());
        for (size_t f = 0; f < c.rows.size(); ++f)
            exec(QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES (?, ?, ?)"),
                 {QString::fromLatin1(c.id), int(f), c.rows[f]});
        people.userids << QString::fromLatin1(c.id);
    }

    ASSERT_EQ(UploadUsers(*ctx, database->db(), people, true, texts), OperationOutcome::Done);
    for (const Case &c : cases)
        EXPECT_EQ(report.lines.filter(QString::fromLatin1(c.id) + texts.NoTemplate).size(), c.noTemplateLine ? 1 : 0)
            << c.id << ": " << report.lines.join(QLatin1Char('|')).toStdString();
    // Person 6's whole template is the only one that reaches the terminal.
    EXPECT_EQ(sim->snapshot().templates.size(), 1u);
    // The empty rows of persons 5 and 6 are removed from UserFinger, leaving person 6's whole one.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UserFinger WHERE Userid IN ('5', '6')")).toInt(), 1);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg33));

    // Without templates nobody is missing one.
    report.lines.clear();
    // The same people again, with templates left out.
    ASSERT_EQ(UploadUsers(*ctx, database->db(), people, false, texts), OperationOutcome::Done);
    EXPECT_TRUE(report.lines.filter(texts.NoTemplate).isEmpty()) << report.lines.join(QLatin1Char('|')).toStdString();
}

TEST_P(UserTransferDb, RestoreSendsEveryoneWithARight)
{
    addPerson(QStringLiteral("10"), QStringLiteral("Ten"), QString());
    addPerson(QStringLiteral("9"), QStringLiteral("Nine"), QString());
    addPerson(QStringLiteral("8"), QStringLiteral("Eight"), QString(), false);
    // Restore takes everyone with a right on this terminal, so Eight is not sent.
    ASSERT_EQ(RestoreUsers(*ctx, database->db(), true, texts), OperationOutcome::Done);
    const SimState s = sim->snapshot();
    EXPECT_EQ(s.users.size(), 2u);
    EXPECT_TRUE(s.users.count(9) && s.users.count(10));
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg39));
}

TEST_P(UserTransferDb, RestoreWithoutPeople)
{
    ASSERT_EQ(RestoreUsers(*ctx, database->db(), true, texts), OperationOutcome::Done);
    // The message is prefixed with the terminal label given to the context.
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("3[Gate]") + texts.Msg101));
    EXPECT_TRUE(sim->requestsOf(cmd::WriteLongUsers).empty());
}

TEST_P(UserTransferDb, DeleteRemovesTheRightAndReportsTheCode)
{
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), QString());
    addPerson(QStringLiteral("2"), QStringLiteral("Bob"), QString());
    simUser(1, "Ann", "");
    PeopleSelection people{{QStringLiteral("1"), QStringLiteral("2")}, std::nullopt};
    ASSERT_EQ(DeleteUsers(*ctx, database->db(), people, texts), OperationOutcome::Done);
    EXPECT_TRUE(sim->snapshot().users.empty());
    // Every rights row is gone, person 2's too, though person 2 was not on the terminal.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UserPower")).toInt(), 0);
    // Person 2 was not on the terminal: its answer code goes into the memo.
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("2") + core::FormatLangText(texts.DeleteCode, {1})));
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg27));
}

TEST_P(UserTransferDb, DeleteWithARightsSnapshot)
{
    simUser(4, "Gone", "");
    // The rights come from the snapshot in the selection; the database holds no rows for person 4.
    PeopleSelection people{{QStringLiteral("4")}, std::set<std::pair<QString, int>>{{QStringLiteral("4"), kClient}}};
    ASSERT_EQ(DeleteUsers(*ctx, database->db(), people, texts), OperationOutcome::Done);
    EXPECT_TRUE(sim->snapshot().users.empty());
}

TEST_P(UserTransferDb, NoSuchTemplateEndsOnePersonOnly)
{
    addPerson(QStringLiteral("1"), QStringLiteral("Ann"), QString());
    addPerson(QStringLiteral("2"), QStringLiteral("Bob"), QString());
    simUser(1, "Ann", "");
    simUser(2, "Bob", "");
    sim->withState([](SimState &s) {
        s.templates[{2, 1}] = QByteArray(kFingerTemplateBytes, '1');
        s.templates[{2, 2}] = QByteArray(kFingerTemplateBytes, '2');
    });
    PeopleSelection people{{QStringLiteral("1"), QStringLiteral("2")}, std::nullopt};
    // Person 1 has no templates at all, person 2 has templates 1 and 2.
    ASSERT_EQ(DownloadTemplates(*ctx, database->db(), people, texts), OperationOutcome::Done);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UserFinger WHERE Userid = '2'")).toInt(), 2);
    // Person 1's "none" answer ends only that person's reads, and person 2 is still read.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UserFinger WHERE Userid = '1'")).toInt(), 0);
    EXPECT_EQ(sim->requestsOf(cmd::ReadTemplate).size(), 3u); // person 1: one "none" answer
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg25));
}

// Every test in the suite runs once on SQLite and once on PostgreSQL, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(, UserTransferDb, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
