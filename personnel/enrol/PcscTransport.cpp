/*
 * Wraps the pcsc-lite calls behind IPcscTransport, keeping the context, card handle, negotiated
 * protocol and chosen reader name in one Handles struct. open must come first: it makes the
 * context and picks the reader that connectCard and readerState use, and transmit needs a card
 * connected by connectCard. disconnectCard and close undo these steps and may be called at any
 * time; the destructor calls close.
 */
#include "personnel/enrol/PcscTransport.h"

#include <winscard.h>

#include <vector>

namespace personnel {

// The flags, not the handle values, tell whether a context or a card is held.
struct PcscTransport::Handles {
    SCARDCONTEXT context = 0;
    bool hasContext = false;
    SCARDHANDLE card = 0;
    bool hasCard = false;
    DWORD protocol = 0;
    QByteArray reader; // the name as the daemon spells it
};

namespace {

// The readers attached, in the daemon's order.
QList<QByteArray> attachedReaders(SCARDCONTEXT context)
{
    // The first call asks only for the size of the name list; the second fills a buffer of that
    // size.
    DWORD size = 0;
    if (SCardListReaders(context, nullptr, nullptr, &size) != SCARD_S_SUCCESS || size == 0)
        return {};
    std::vector<char> names(size);
    if (SCardListReaders(context, nullptr, names.data(), &size) != SCARD_S_SUCCESS)
        return {};
    QList<QByteArray> out;
    // The list is NUL-separated names ended by an empty name, where the loop stops.
    for (const char *p = names.data(); *p; p += qstrlen(p) + 1)
        out.append(QByteArray(p));
    return out;
}

} // namespace

PcscTransport::PcscTransport() : m(std::make_unique<Handles>()) {}

PcscTransport::~PcscTransport()
{
    close();
}

bool PcscTransport::open(const QString &readerName)
{
    // A second open keeps the reader chosen before, whatever name is passed.
    if (m->hasContext)
        return true;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m->context) != SCARD_S_SUCCESS)
        return false;
    m->hasContext = true;
    const QList<QByteArray> readers = attachedReaders(m->context);
    const QByteArray wanted = readerName.trimmed().toUtf8();
    for (const QByteArray &reader : readers) {
        // An exact byte comparison with the daemon's spelling; an empty name takes the first
        // reader.
        if (wanted.isEmpty() || reader == wanted) {
            m->reader = reader;
            return true;
        }
    }
    // No matching reader: the context is released, so the next open starts afresh.
    close();
    return false;
}

bool PcscTransport::connectCard()
{
    if (!m->hasContext)
        return false;
    // Any earlier connection is dropped, resetting that card, before a new one is made.
    disconnectCard();
    m->hasCard = SCardConnect(m->context, m->reader.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                              &m->card, &m->protocol) == SCARD_S_SUCCESS;
    return m->hasCard;
}

bool PcscTransport::readerState(bool &cardPresent, QByteArray &atr)
{
    cardPresent = false;
    atr.clear();
    if (!m->hasContext)
        return false;
    SCARD_READERSTATE state{};
    state.szReader = m->reader.constData();
    // A zero time-out and an unaware current state make the call report the present state at once
    // instead of waiting for a change.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    if (SCardGetStatusChange(m->context, 0, &state, 1) != SCARD_S_SUCCESS
        || (state.dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE)))
        return false;
    // A card that is present but mute counts as absent.
    cardPresent = (state.dwEventState & SCARD_STATE_PRESENT) && !(state.dwEventState & SCARD_STATE_MUTE);
    // The ATR length is clamped to the struct's buffer.
    if (cardPresent)
        atr = QByteArray(reinterpret_cast<const char *>(state.rgbAtr),
                         int(qMin<DWORD>(state.cbAtr, sizeof state.rgbAtr)));
    return true;
}

bool PcscTransport::transmit(const QByteArray &apdu, QByteArray &response)
{
    response.clear();
    if (!m->hasCard)
        return false;
    // Room for the 256 data bytes and the two status bytes of the longest short-APDU answer.
    unsigned char buffer[258];
    DWORD length = sizeof buffer;
    // The protocol control information matches the protocol negotiated in connectCard.
    const SCARD_IO_REQUEST *pci = m->protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
    // On failure the response stays empty.
    if (SCardTransmit(m->card, pci, reinterpret_cast<const unsigned char *>(apdu.constData()), DWORD(apdu.size()), nullptr,
                      buffer, &length) != SCARD_S_SUCCESS)
        return false;
    response = QByteArray(reinterpret_cast<const char *>(buffer), int(length));
    return true;
}

void PcscTransport::disconnectCard()
{
    // The flag is cleared even when no card was held, so repeated calls are harmless.
    if (m->hasCard)
        SCardDisconnect(m->card, SCARD_RESET_CARD);
    m->hasCard = false;
}

void PcscTransport::close()
{
    disconnectCard();
    if (m->hasContext)
        SCardReleaseContext(m->context);
    m->hasContext = false;
    // Cleared so that the next open chooses the reader again.
    m->reader.clear();
}

} // namespace personnel
