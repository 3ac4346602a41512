/*
 * Plays a storage card for vpcd. The constructor lays out 64 blocks and connects, then a worker
 * thread reads framed messages, answers power and ATR messages itself and passes APDUs to
 * answer(). answer() tracks the loaded key and authenticated sector under the mutex that block()
 * also takes. Options script removal after an update, an update not kept, and a late, empty or
 * missing answer. The static helpers lay cards until pcscd notices them.
 */
#include "support/enrol/VirtualStorageCard.h"


#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <winscard.h>

#include <fcntl.h>
#include <sys/file.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QByteArray kOk = QByteArray::fromHex("9000");
const QByteArray kAuthFailed = QByteArray::fromHex("6300");
const QByteArray kNotAllowed = QByteArray::fromHex("6982");
const QByteArray kUnknown = QByteArray::fromHex("6D00");
// A contactless storage card: Mifare Classic 1K as PC/SC names it.
const QByteArray kAtr = QByteArray::fromHex("3B8F8001804F0CA000000306030001000000006A");
const QString kReader = VirtualStorageCard::kReaderName;

// Loops since recv may return fewer bytes than asked; false on end of stream or error, which ends
// run() when vpcd or the destructor closes the link.
bool readExactly(int fd, char *out, int size)
{
    for (int got = 0; got < size;) {
        const ssize_t n = ::recv(fd, out + got, size_t(size - got), 0);
        if (n <= 0)
            return false;
        got += int(n);
    }
    return true;
}

// Frames data as vpcd expects, e.g. kOk goes out as 00 02 90 00; MSG_NOSIGNAL avoids SIGPIPE on a
// closed peer, and a short send counts as failure.
bool sendMessage(int fd, const QByteArray &data)
{
    QByteArray out;
    out.append(char(data.size() >> 8)).append(char(data.size() & 0xFF)).append(data);
    return ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
}

// About five seconds of retries, 100 ms apart, as vpcd may not listen yet; -1 when it never
// accepts.
int connectTo(int port)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        QThread::msleep(100);
    }
    return -1;
}

} // namespace

VirtualStorageCard::VirtualStorageCard(int port, Options options) : m_options(std::move(options))
{
    // Blocks start zeroed; block 0 then holds the uid padded with 0x5A to 16 bytes, and each
    // sector trailer (3, 7, ... 63) starts with key A.
    for (int b = 0; b < 64; ++b)
        m_blocks[size_t(b)] = QByteArray(16, '\0');
    m_blocks[0] = (m_options.uid + QByteArray(16, '\x5A')).left(16); // the maker's block
    for (int trailer = 3; trailer < 64; trailer += 4)
        m_blocks[size_t(trailer)] = m_options.keyA + QByteArray::fromHex("FF078069") + QByteArray(6, '\xFF');
    m_socket = connectTo(port);
    if (m_socket >= 0)
        m_thread = std::thread([this] { run(); });
}

VirtualStorageCard::~VirtualStorageCard()
{
    // m_closing cuts a Late stall short, and shutdown wakes the blocked recv so join returns; the
    // socket is closed only after the thread is gone.
    m_closing = true;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

QByteArray VirtualStorageCard::block(int number) const
{
    std::lock_guard lock(m_mutex);
    return m_blocks[size_t(number)];
}

void VirtualStorageCard::run()
{
    for (;;) {
        char header[2];
        if (!readExactly(m_socket, header, 2))
            return;
        const int size = (quint8(header[0]) << 8) | quint8(header[1]);
        QByteArray data(size, '\0');
        if (!readExactly(m_socket, data.data(), size))
            return;
        // Control messages are handled even after a Never stall, as m_silent is checked only
        // below; only get ATR (4) is answered, and the others end authentication.
        if (size == 1) {
            if (data.at(0) == 4) { // also how the reader checks that the card is there
                if (!sendMessage(m_socket, m_options.atrHex ? QByteArray::fromHex(m_options.atrHex) : kAtr))
                    return;
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_loadedKey.clear(); // power off, power on and reset end the authentication
            m_sector = -1;
            continue;
        }
        if (m_silent)
            continue;
        // An update shows as m_updates changing inside answer(): with stallAtUpdate 2 only the
        // second update APDU stalls, refused updates counted too.
        const int updatesBefore = m_updates;
        bool removeNow = false;
        QByteArray response = answer(data, removeNow);
        if (m_updates != updatesBefore && m_updates == m_options.stallAtUpdate) {
            switch (m_options.stall) {
            case Options::Stall::None: break;
            case Options::Stall::Late:
                for (int waited = 0; waited < m_options.lateMs && !m_closing; waited += 20)
                    QThread::msleep(20);
                break;
            case Options::Stall::Empty: response.clear(); break;
            case Options::Stall::Never: m_silent = true; continue;
            }
        }
        // Removal comes after the answer is sent: shutting the socket makes vpcd see the card
        // leave, and the thread ends.
        if (!sendMessage(m_socket, response) || removeNow) {
            ::shutdown(m_socket, SHUT_RDWR);
            return;
        }
    }
}

QByteArray VirtualStorageCard::answer(const QByteArray &apdu, bool &removeNow)
{
    std::lock_guard lock(m_mutex);
    if (apdu.size() < 5 || quint8(apdu.at(0)) != 0xFF)
        return kUnknown;
    const quint8 ins = quint8(apdu.at(1));
    const int block = quint8(apdu.at(3));
    switch (ins) {
    case 0xCA: return m_options.uid + kOk;
    case 0x82:
        if (apdu.size() != 11)
            return kUnknown;
        m_loadedKey = apdu.mid(5, 6);
        return kOk;
    // Needs the 10-byte form with key type 0x60 and a loaded key equal to key A; block 13 selects
    // sector 3, and any failure leaves no sector authenticated.
    case 0x86: {
        if (apdu.size() != 10 || quint8(apdu.at(8)) != 0x60)
            return kUnknown;
        const int target = quint8(apdu.at(7));
        m_sector = target < 64 && m_loadedKey == m_options.keyA ? target / 4 : -1;
        return m_sector >= 0 ? kOk : kAuthFailed;
    }
    // After authenticating block 13, blocks 12 to 15 can be read or updated and block 16 is
    // refused.
    case 0xB0:
        if (block >= 64 || block / 4 != m_sector)
            return kNotAllowed;
        return m_blocks[size_t(block)] + kOk;
    case 0xD6:
        // Counted before the checks, so a refused update still advances m_updates and can remove
        // the card.
        removeNow = ++m_updates == m_options.removedAtWrite; // after this answer
        if (apdu.size() != 21 || block >= 64 || block / 4 != m_sector)
            return kNotAllowed;
        if (block == 0 || block % 4 == 3) {
            m_forbiddenWrite = true;
            return kNotAllowed;
        }
        if (block != m_options.keepsNotBlock)
            m_blocks[size_t(block)] = apdu.mid(5, 16);
        return kOk;
    default: return kUnknown;
    }
}

QString VirtualStorageCard::missingReader()
{
    const QString socket = qEnvironmentVariable("PCSCLITE_CSOCK_NAME");
    if (socket.isEmpty() || qEnvironmentVariableIntValue("PALVENORA_VPCD_PORT") <= 0)
        return QStringLiteral("no throwaway pcscd (PCSCLITE_CSOCK_NAME and PALVENORA_VPCD_PORT, see scripts/test)");
    if (!QFileInfo(socket).exists())
        return QStringLiteral("pcscd's socket %1 is missing").arg(socket);
    return {};
}

int VirtualStorageCard::readerPort()
{
    return qEnvironmentVariableIntValue("PALVENORA_VPCD_PORT");
}

bool VirtualStorageCard::readerSees(bool card, int milliseconds)
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    const QByteArray name = kReader.toUtf8();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    QElapsedTimer clock;
    clock.start();
    bool seen = false;
    // Each call waits up to 500 ms; copying the event state into the current one makes the next
    // call wait for a change. Seen when presence equals card and the card is not mute.
    while (!seen && clock.elapsed() < milliseconds) {
        if (SCardGetStatusChange(context, 500, &state, 1) == SCARD_S_SUCCESS)
            state.dwCurrentState = state.dwEventState;
        seen = bool(state.dwEventState & SCARD_STATE_PRESENT) == card && !(state.dwEventState & SCARD_STATE_MUTE);
    }
    SCardReleaseContext(context);
    return seen;
}

std::unique_ptr<VirtualStorageCard> VirtualStorageCard::layOnReader(const Options &options)
{
    // Each try must connect and be seen within 4 s; a failed card is destroyed and pcscd given 4 s
    // to see the reader empty before the next try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto card = std::make_unique<VirtualStorageCard>(readerPort(), options);
        if (card->inserted() && readerSees(true, 4000))
            return card;
        card.reset();
        readerSees(false, 4000);
    }
    return nullptr;
}

VirtualReaderTurn::VirtualReaderTurn()
{
    // Beside pcscd's socket so the test processes using one pcscd share the file; flock blocks
    // until the holder closes it, and a failed open means no lock is held.
    const QString file = QFileInfo(qEnvironmentVariable("PCSCLITE_CSOCK_NAME")).dir().filePath(QStringLiteral("card.lock"));
    m_fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

VirtualReaderTurn::~VirtualReaderTurn()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace testsupport
