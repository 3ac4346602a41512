#pragma once

#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/PcscTransport.h"

#include <memory>

namespace personnel {

// The desktop reader reached through PC/SC: each call of the editor becomes the storage-card
// command of a contactless reader. init opens the context, card connects to the card and reads
// its serial, writeHex reads the block back and fails when it differs.
class PcscCardReader : public ICardReader {
public:
    PcscCardReader(std::unique_ptr<IPcscTransport> transport, QString readerName);
    int init(int port, int baud) override;
    int configCard(int handle, int type) override;
    int card(int handle, int mode, quint32 &serial) override;
    int loadKeyHex(int handle, int keyMode, int sector, const QString &key) override;
    int authenticate(int handle, int keyMode, int sector) override;
    int writeHex(int handle, int block, const QString &digits32) override;
    void beep(int handle, int tenthsMs) override;
    void reset(int handle, int ms) override;
    void exit(int handle) override;

private:
    bool command(const QByteArray &apdu, QByteArray *payload = nullptr);

    std::unique_ptr<IPcscTransport> m_transport;
    QString m_readerName;
};

// The PC/SC reader when the daemon answers and the reader (named, or else the first) is
// attached; null otherwise.
std::unique_ptr<ICardReader> OpenPcscCardReader(const QString &readerName,
                                                std::unique_ptr<IPcscTransport> transport = std::make_unique<PcscTransport>());

} // namespace personnel
