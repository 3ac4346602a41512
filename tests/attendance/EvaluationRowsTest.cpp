// Evaluation rows: the fields taken from the punch and the person, the verify-mode names and the
// verdict and disposition texts of the run's language.

#include "attendance/engine/EvaluationRows.h"
#include "core/database/DataModule.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "AssignmentScenario.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

TEST(EvaluationRows, VerifyModeNames)
{
    RunTexts t;
    // attFlag holds the base names in the order F, F1, F2, P, C, Face, Iris, and verifyModeName
    // builds mode names from them.
    t.attFlag = {QStringLiteral("F"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("P"),
                 QStringLiteral("C"), QStringLiteral("Face"), QStringLiteral("Iris")};
    struct Case {
        int flag;
        const char *name;
    };
    // Bits 1, 2, 4, 8, 16 and 32 name F1, F2, P, C, Face and Iris. Combined bits are joined with
    // '+', C before P before the finger or face. When both low bits are set, the finger number is
    // flag >> 4: 163 >> 4 = 10 gives F10, and 7 >> 4 = 0 gives P+F0. The last row lists flags that
    // give an empty name.
    const Case cases[] = {{1, "F1"},     {2, "F2"},     {4, "P"},      {5, "P+F1"},  {6, "P+F2"},
                          {8, "C"},      {9, "C+F1"},   {10, "C+F2"},  {12, "C+P"},  {16, "Face"},
                          {20, "P+Face"}, {24, "C+Face"}, {32, "Iris"},
                          // Finger numbers: both low bits set, the number in the high bits.
                          {19, "F1"},    {23, "P+F1"},  {27, "C+F1"},  {7, "P+F0"},  {163, "F10"},
                          {0, ""},       {3, ""},       {64, ""},      {128, ""},    {192, ""}, {17, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(verifyModeName(c.flag, t), QString::fromLatin1(c.name)) << c.flag;

    t.attFlag[3] = QStringLiteral("Password of twelve");
    // P+F1 with an 18-letter P name is 21 characters, one past the limit of 20.
    EXPECT_EQ(verifyModeName(5, t), QStringLiteral("Password of twelve+F")); // cut to 20
}

TEST(EvaluationRows, RowTakesThePunchAndThePerson)
{
    AssignmentScenario s;
    s.start(0);
    s.person = std::make_unique<PersonContext>(person("007", 0));
    // The punch has status 4, worktype 7 and verify flag 5, and it is converted to status 0.
    PunchRow p = AssignmentScenario::punchOf({"06 00:00:00", 4, true, 7, 5});
    p.Userid = QStringLiteral("007");
    p.Logid = 1234;
    p.Sensorid = 3;
    p.StatusText = QStringLiteral("Recorded four");
    p.Name = QStringLiteral("Someone with a name");
    p.DeptName = QStringLiteral("Workshop");
    const std::size_t i = AddRecordRow(*s.run, *s.person, p, 0, QStringLiteral("Day"), Disposition::converted(*s.run, 0),
                                       true);
    const EvalRow &r = s.person->MemRecord[i];
    // The first row of a fresh person is numbered 1.
    EXPECT_EQ(r.Lsh, 1);
    EXPECT_EQ(r.Uid, 7.0);
    EXPECT_EQ(r.Ucode, QStringLiteral("007")); // no user code: the id
    const auto &fields = memRecordFields();
    EXPECT_EQ(fieldValue(fields, r, QStringLiteral("Checktime")).toString(), QStringLiteral("2024-05-06 00:00:00"));
    // The converted status lands in Utype, while the punch's own status 4 stays in gtype.
    EXPECT_EQ(r.Utype, 0);
    EXPECT_EQ(r.gtype, 4);
    EXPECT_EQ(r.Utypename, QStringLiteral("Recorded four"));
    EXPECT_EQ(r.Timename, QStringLiteral("Day"));
    EXPECT_EQ(r.Disposeplan, QStringLiteral("In"));
    EXPECT_EQ(r.Errorshow, QStringLiteral("Wrong status"));
    EXPECT_TRUE(r.Checked);
    EXPECT_EQ(r.UAttFlag, 5);
    EXPECT_FALSE(r.UAttFlagName.isEmpty());
    EXPECT_EQ(r.UWorktype, 7);
    // Logid 1234 becomes the text 1234.
    EXPECT_EQ(r.ULogid, QStringLiteral("1234"));
    EXPECT_EQ(r.Sensorid, 3);
    EXPECT_EQ(r.Uname, QStringLiteral("Someone with a name"));
    EXPECT_EQ(r.Udept, QStringLiteral("Workshop"));

    Person coded = person("8", 0);
    // With a UserCode set, Ucode takes the code instead of the id.
    coded.UserCode = QStringLiteral("E-8");
    PersonContext withCode(coded);
    AddRecordRow(*s.run, withCode, p, 0, QString(), Disposition::normal(*s.run), false);
    EXPECT_EQ(withCode.MemRecord[0].Ucode, QStringLiteral("E-8"));
}

TEST(EvaluationRows, TextsComeFromTheRunsLanguage)
{
    testsupport::TempProgramFolder folder;
    // Setting the language and reloading the globals has to come before RunTexts::load, which
    // copies the texts into the run. The language files come from the temporary program folder.
    core::setCurrentLanguage(QStringLiteral("Chinese"));
    core::LoadLanguageGlobals();
    AssignmentScenario s;
    s.start(0);
    s.run->texts = RunTexts::load();
    PunchRow p = AssignmentScenario::punchOf({"06 08:00:00", 1, false, 0, 5});
    AddRecordRow(*s.run, *s.person, p, 0, QString(), Disposition::converted(*s.run, 0), false);

    // A translated language changes the rows written after the change; earlier rows keep theirs.
    core::setCurrentLanguage(QStringLiteral("English"));
    core::LoadLanguageGlobals();
    s.run->texts = RunTexts::load();
    p = AssignmentScenario::punchOf({"06 09:00:00", 1, false, 0, 5});
    AddRecordRow(*s.run, *s.person, p, 1, QString(), Disposition::dropped(*s.run), false);
    p = AssignmentScenario::punchOf({"06 10:00:00", 1, false, 0, 24});
    AddRecordRow(*s.run, *s.person, p, 1, QString(), Disposition::normal(*s.run), false);

    const auto &rows = s.person->MemRecord;
    // The first row keeps the texts of the language it was written under.
    EXPECT_EQ(rows[0].Errorshow, QStringLiteral("状态错误"));
    EXPECT_EQ(rows[0].UAttFlagName, QStringLiteral("密码+指纹1"));
    EXPECT_EQ(rows[1].Errorshow, QStringLiteral("Invalid"));
    EXPECT_EQ(rows[1].Disposeplan, QStringLiteral("Delete"));
    EXPECT_TRUE(isDropped(*s.run, rows[1]));
    EXPECT_EQ(rows[1].UAttFlagName, QStringLiteral("Password+FP1"));
    EXPECT_EQ(rows[2].Errorshow, QStringLiteral("Normal"));
    // Flag 24 is C together with Face.
    EXPECT_EQ(rows[2].UAttFlagName, QStringLiteral("Card+Face"));
    // The language is reset at the end so later tests start from the same setting.
    core::setCurrentLanguage(QString());
    core::LoadLanguageGlobals();
}
