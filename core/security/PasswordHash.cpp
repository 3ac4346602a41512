/*
 * Creates and checks salted PBKDF2-HMAC-SHA256 password strings of four $-separated fields:
 * scheme, iteration count, base64 salt and base64 hash. HashPassword clamps the count, draws a
 * 16-byte random salt and derives 32 bytes; VerifyPassword parses a stored string, rejects
 * anything malformed or out of bounds, derives again with the stored salt and count at the stored
 * hash's length, and compares in constant time.
 */
#include "core/security/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace core {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds for a stored count: a damaged or hostile row must not stall a login for minutes.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray utf8 = password.toUtf8();
    QByteArray out(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()));
    // The UTF-8 copy of the password is wiped with OPENSSL_cleanse whether or not the derivation
    // succeeded.
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    if (ok != 1)
        return {};
    return out;
}

} // namespace

QString HashPassword(const QString &password, int iterations)
{
    // Example: a caller passing 10 gets 1000 and one passing 50000000 gets 10000000; the clamped
    // count is what gets stored, so VerifyPassword accepts it.
    iterations = std::clamp(iterations, kMinIterations, kMaxIterations);
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(password, salt, iterations, kHashBytes);
    if (hash.isEmpty())
        return {};
    return QLatin1String(kScheme) + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool VerifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < kMinIterations || iterations > kMaxIterations)
        return false;
    const auto saltResult = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hashResult = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!saltResult || !hashResult)
        return false;
    const QByteArray &salt = saltResult.decoded;
    const QByteArray &expected = hashResult.decoded;
    // A 16-byte salt and 32-byte hash fit these bounds; a hash length outside 16 to 64 bytes is
    // refused before any derivation runs.
    if (salt.isEmpty() || expected.size() < 16 || expected.size() > 64)
        return false;
    const QByteArray actual = derive(password, salt, iterations, int(expected.size()));
    if (actual.size() != expected.size())
        return false;
    return CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}

} // namespace core
