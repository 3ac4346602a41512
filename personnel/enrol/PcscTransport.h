#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace personnel {

// The few PC/SC calls the card reader makes, so that the reader's logic runs without pcsc-lite.
class IPcscTransport {
public:
    virtual ~IPcscTransport() = default;
    // A context on the daemon and the reader chosen: the named one, or the first when the name is
    // empty. False when the daemon does not answer or the reader is not attached.
    virtual bool open(const QString &readerName) = 0;
    virtual bool connectCard() = 0;                                   // a card lies on the reader
    // The chosen reader's state without connecting: false when it is gone or the daemon does not
    // answer; else whether a card lies on it and the card's answer to reset.
    virtual bool readerState(bool &cardPresent, QByteArray &atr) = 0;
    virtual bool transmit(const QByteArray &apdu, QByteArray &response) = 0;
    virtual void disconnectCard() = 0;                                // resets the card
    virtual void close() = 0;                                         // releases the context
};

// The transport over the pcsc-lite daemon.
class PcscTransport : public IPcscTransport {
public:
    PcscTransport();
    ~PcscTransport() override;
    bool open(const QString &readerName) override;
    bool connectCard() override;
    bool readerState(bool &cardPresent, QByteArray &atr) override;
    bool transmit(const QByteArray &apdu, QByteArray &response) override;
    void disconnectCard() override;
    void close() override;

private:
    struct Handles;
    std::unique_ptr<Handles> m;
};

} // namespace personnel
