#include "personnel/enrol/PcscCardReader.h"

#include "personnel/enrol/CardApdu.h"

#include <QDebug>

namespace personnel {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = -1;

} // namespace

PcscCardReader::PcscCardReader(std::unique_ptr<IPcscTransport> transport, QString readerName)
    : m_transport(std::move(transport)), m_readerName(std::move(readerName))
{
}

bool PcscCardReader::command(const QByteArray &apdu, QByteArray *payload)
{
    QByteArray response;
    if (!m_transport->transmit(apdu, response) || !cardapdu::Succeeded(response)) {
        qWarning().noquote() << "card reader:" << cardapdu::ForLog(apdu) << "answered"
                             << QString::fromLatin1(response.toHex(' ').toUpper());
        return false;
    }
    if (payload)
        *payload = cardapdu::Payload(response);
    return true;
}

int PcscCardReader::init(int, int)
{
    return m_transport->open(m_readerName) ? 0 : kFailed;
}

int PcscCardReader::configCard(int, int type)
{
    // The reader finds the card type itself: setting type A means that the reader is still there
    // and that a card on it, when its answer to reset names its type, is of type A.
    bool present = false;
    QByteArray atr;
    if (type != cardapdu::kTypeA || !m_transport->readerState(present, atr))
        return kFailed;
    return !present || cardapdu::AtrAllowsTypeA(atr) ? kOk : kFailed;
}

int PcscCardReader::card(int, int, quint32 &serial)
{
    QByteArray uid;
    if (!m_transport->connectCard() || !command(cardapdu::GetSerial(), &uid) || uid.size() < 4)
        return kFailed;
    serial = cardapdu::SerialFromUid(uid);
    return kOk;
}

int PcscCardReader::loadKeyHex(int, int, int, const QString &key)
{
    const QByteArray bytes = cardapdu::KeyFromHex(key);
    return !bytes.isEmpty() && command(cardapdu::LoadKey(bytes)) ? kOk : kFailed;
}

int PcscCardReader::authenticate(int, int, int sector)
{
    return command(cardapdu::AuthenticateKeyA(sector * 4)) ? kOk : kFailed;
}

int PcscCardReader::writeHex(int, int block, const QString &digits32)
{
    const QByteArray data = cardapdu::BlockFromDigits(digits32);
    if (data.isEmpty() || !command(cardapdu::UpdateBlock(block, data)))
        return kFailed;
    QByteArray readBack;
    if (!command(cardapdu::ReadBlock(block), &readBack) || readBack != data)
        return kFailed; // only what the card holds counts as written
    return kOk;
}

void PcscCardReader::beep(int, int)
{
    QByteArray ignored;
    m_transport->transmit(cardapdu::Beep(), ignored); // readers without a buzzer refuse it
}

void PcscCardReader::reset(int, int)
{
    m_transport->disconnectCard();
}

void PcscCardReader::exit(int)
{
    m_transport->close();
}

std::unique_ptr<ICardReader> OpenPcscCardReader(const QString &readerName, std::unique_ptr<IPcscTransport> transport)
{
    if (!transport->open(readerName))
        return nullptr;
    transport->close(); // each read or write opens it again
    return std::make_unique<PcscCardReader>(std::move(transport), readerName);
}

} // namespace personnel
