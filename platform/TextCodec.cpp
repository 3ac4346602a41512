/*
 * Converts between QString and byte encodings with iconv, always passing through UTF-16LE:
 * decoders turn bytes into UTF-16LE, and encoders take the QString's UTF-16 units as UTF-16LE.
 * Each thread keeps one converter per encoding and direction, and each call resets that
 * converter's state before use. decodeText, encodeText and isValidText differ only in the callback
 * that run gives bad input, which decides what to append and how far to skip. The system code page
 * is one atomic value shared by all threads.
 */
#include "platform/TextCodec.h"


#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

bool isAscii(const QString &text)
{
    // ORing all units leaves a value below 0x80 only when each unit is below it.
    char16_t seen = 0;
    for (const QChar c : text)
        seen |= c.unicode();
    return seen < 0x80;
}

// iconv_open's failure value, as its API defines it.
const iconv_t kOpenFailed = iconv_t(-1); // NOLINT(performance-no-int-to-ptr)

// One converter per direction and thread; iconv_open is not free and conversions are frequent.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != kOpenFailed)
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts in; on an invalid or unconvertible input sequence calls onBad(consumed bytes) which
    // appends a replacement and returns how many input bytes to skip.
    template <typename OnBad>
    QByteArray run(const char *in, size_t inLen, OnBad onBad)
    {
        QByteArray out;
        if (m_cd == kOpenFailed)
            return out;
        // Clears shift state left behind by an earlier call on this thread's converter.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(int(inLen * 2 + 8));
        char buf[1024];
        char *src = const_cast<char *>(in);
        size_t left = inLen;
        while (left > 0) {
            char *dst = buf;
            size_t room = sizeof buf;
            // Converts at most 1024 bytes of output per pass. E2BIG only means the buffer filled,
            // so the loop goes on with the rest.
            const size_t r = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buf, int(dst - buf));
            if (r != size_t(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated at the end): replace and skip.
            const size_t skip = std::min(left, onBad(out, src, left));
            src += skip;
            left -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char *dst = buf;
        size_t room = sizeof buf;
        // A null input flushes the final shift sequence, if the target encoding has one.
        iconv(m_cd, nullptr, nullptr, &dst, &room);
        out.append(buf, int(dst - buf));
        return out;
    }

    bool valid() const { return m_cd != kOpenFailed; }

private:
    iconv_t m_cd;
};

Converter &decoder(Encoding e)
{
    thread_local Converter utf8("UTF-16LE", "UTF-8"), le("UTF-16LE", "UTF-16LE"), be("UTF-16LE", "UTF-16BE"),
        gbk("UTF-16LE", "GBK"), big5("UTF-16LE", "BIG5");
    switch (e) {
    case Encoding::Utf8: return utf8;
    case Encoding::Utf16LE: return le;
    case Encoding::Utf16BE: return be;
    case Encoding::Gbk: return gbk;
    case Encoding::Big5: return big5;
    }
    return utf8;
}

Converter &encoder(Encoding e)
{
    thread_local Converter utf8("UTF-8", "UTF-16LE"), le("UTF-16LE", "UTF-16LE"), be("UTF-16BE", "UTF-16LE"),
        gbk("GBK", "UTF-16LE"), big5("BIG5", "UTF-16LE");
    switch (e) {
    case Encoding::Utf8: return utf8;
    case Encoding::Utf16LE: return le;
    case Encoding::Utf16BE: return be;
    case Encoding::Gbk: return gbk;
    case Encoding::Big5: return big5;
    }
    return utf8;
}

std::atomic<int> g_systemCodePage{936};

} // namespace

QString decodeText(const QByteArray &bytes, Encoding encoding)
{
    if (bytes.isEmpty())
        return QString();
    // UTF-16 input skips a whole code unit per bad sequence to stay aligned. Other encodings skip
    // one byte, so a lone bad byte yields one U+FFFD and decoding resumes at the next byte.
    const int unit = (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) ? 2 : 1;
    const QByteArray utf16 = decoder(encoding).run(bytes.constData(), size_t(bytes.size()),
        [unit](QByteArray &out, const char *, size_t) {
            const char16_t replacement = 0xFFFD;
            out.append(reinterpret_cast<const char *>(&replacement), 2);
            return size_t(unit);
        });
    // The UTF-16LE bytes are taken as QChars, two bytes each.
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

QByteArray encodeText(const QString &text, Encoding encoding)
{
    if (text.isEmpty())
        return QByteArray();
    // Every encoding but UTF-16 keeps ASCII as it is.
    if (encoding != Encoding::Utf16LE && encoding != Encoding::Utf16BE && isAscii(text))
        return text.toLatin1();
    return encoder(encoding).run(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2,
        [encoding](QByteArray &out, const char *src, size_t left) {
            switch (encoding) {
            case Encoding::Utf16LE: out.append("?\0", 2); break;
            case Encoding::Utf16BE: out.append("\0?", 2); break;
            default: out.append('?'); break;
            }
            // Skip a whole surrogate pair when the rejected character is one.
            const auto unit = char16_t(uchar(src[0]) | (uchar(src[1]) << 8));
            return (QChar::isHighSurrogate(unit) && left >= 4) ? size_t(4) : size_t(2);
        });
}

bool isValidText(const QByteArray &bytes, Encoding encoding)
{
    bool ok = true;
    decoder(encoding).run(bytes.constData(), size_t(bytes.size()), [&ok](QByteArray &, const char *, size_t left) {
        ok = false;
        // Skipping everything left ends the loop at the first bad sequence. Empty input never
        // reaches this callback and counts as valid.
        return left;
    });
    return ok;
}

int systemCodePage() { return g_systemCodePage.load(); }

void setSystemCodePage(int codePage) { g_systemCodePage.store(codePage == 950 ? 950 : 936); }

Encoding systemEncoding() { return systemCodePage() == 950 ? Encoding::Big5 : Encoding::Gbk; }

} // namespace platform
