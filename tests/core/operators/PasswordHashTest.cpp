/*
 * Checks the stored password form, four parts joined by '$' (scheme, iteration count, salt, hash),
 * and how VerifyPassword treats it. A password matches only its own text, byte for byte. Each call
 * to HashPassword draws a new salt, so two hashes of the same password differ and both still
 * verify. Stored texts that do not have exactly this form, or whose fields fail their checks,
 * match no password at all.
 */
#include "core/security/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using namespace core;

TEST(PasswordHash, MatchesOnlyTheSamePasswordAndSaltsEveryHash)
{
    const QString stored = HashPassword(QStringLiteral("407316"));
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1].toInt(), PasswordHashIterations);
    // The stored text has to fit the OPPwd column, which the trailing comment gives as
    // OPinfo.OPPwd with a limit of 255 characters.
    EXPECT_LE(stored.size(), 255); // OPinfo.OPPwd

    EXPECT_TRUE(VerifyPassword(QStringLiteral("407316"), stored));
    // Each of these differs from the right password by one character, a missing or an extra one,
    // or by a leading or trailing blank. None of them may match, so the check neither trims nor
    // compares only a prefix.
    for (const char *wrong : {"", "40731", "4073160", " 407316", "407316 ", "407317"})
        EXPECT_FALSE(VerifyPassword(QLatin1String(wrong), stored)) << wrong;

    const QString again = HashPassword(QStringLiteral("407316"));
    EXPECT_NE(again, stored);
    // The third part is the salt. Because it changed between the two calls, the whole stored text
    // changed with it.
    EXPECT_NE(again.split(QLatin1Char('$'))[2], parts[2]);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("407316"), again));
}

TEST(PasswordHash, NonAsciiPasswordsAndOtherIterationCountsVerify)
{
    const QString password = QStringLiteral("密码 Äpfel");
    // An iteration count other than PasswordHashIterations is written into the second part and
    // used again when verifying.
    const QString stored = HashPassword(password, 2000);
    EXPECT_EQ(stored.split(QLatin1Char('$'))[1], QStringLiteral("2000"));
    EXPECT_TRUE(VerifyPassword(password, stored));
    // Changing the case of a single non-ASCII letter is enough to fail. The comparison does no
    // case folding.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("密码 äpfel"), stored));
}

TEST(PasswordHash, StoredTextsThatAreNoHashMatchNothing)
{
    // A valid salt and hash are borrowed from a real hash of "x", so each broken entry differs
    // from a good one in exactly one field.
    const QStringList parts = HashPassword(QStringLiteral("x"), 1000).split(QLatin1Char('$'));
    const QString &salt = parts[2], &hash = parts[3];
    const QStringList broken = {
        QString(),                                                             // the creation scripts' empty password
        QStringLiteral("x"),                                                   // a clear text
        QStringLiteral("BFKC"),                                                // a scrambled text
        QStringLiteral("pbkdf2-sha1$1000$") + salt + QLatin1Char('$') + hash,  // another scheme
        QStringLiteral("pbkdf2-sha256$abc$") + salt + QLatin1Char('$') + hash, // count not a number
        QStringLiteral("pbkdf2-sha256$10$") + salt + QLatin1Char('$') + hash,  // too few rounds
        QStringLiteral("pbkdf2-sha256$2000000000$") + salt + QLatin1Char('$') + hash, // would stall the login
        QStringLiteral("pbkdf2-sha256$1000$") + salt + QStringLiteral("$!!!"),        // not base64
        QStringLiteral("pbkdf2-sha256$1000$$") + hash,                                // no salt
        QStringLiteral("pbkdf2-sha256$1000$") + salt + QStringLiteral("$AAAA"),       // hash too short
        QStringLiteral("pbkdf2-sha256$1000$") + salt + QLatin1Char('$') + hash + QStringLiteral("$x"),
    };
    for (const QString &stored : broken)
        EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), stored)) << stored.toStdString();
    // The unchanged parts joined again do verify. This shows that each broken entry fails because
    // of its altered field, not because of the borrowed salt or hash.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("x"), parts.join(QLatin1Char('$'))));
}

} // namespace
