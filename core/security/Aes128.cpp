/*
 * Encrypts bytes with AES-128 in ECB mode through OpenSSL, zero-filling the last partial block
 * itself; any OpenSSL failure returns an empty array.
 */
#include "core/security/Aes128.h"

#include <memory>
#include <openssl/evp.h>

namespace core {

QByteArray AesEncryptEcb(const QByteArray &plain, const AesKey &key)
{
    QByteArray filled = plain;
    // Example: 20 bytes leave a tail of 4, so 12 zero bytes are added and the output is 32 bytes.
    if (const qsizetype tail = filled.size() % 16)
        filled.append(QByteArray(16 - tail, '\0'));
    if (filled.isEmpty())
        return filled;

    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(filled.size(), '\0');
    int written = 0;
    // The zero fill above makes whole blocks, so OpenSSL's own padding stays off.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                             reinterpret_cast<const unsigned char *>(filled.constData()), int(filled.size()))
            == 1
        && written == filled.size();
    // For non-empty input an empty result means failure, since such input always yields at least
    // one block.
    return ok ? out : QByteArray();
}

} // namespace core
