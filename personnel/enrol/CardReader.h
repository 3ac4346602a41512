#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace personnel {

// The desktop contactless card reader/writer with the calls the editor makes. Results: 0 success,
// except init, whose negative result means that no reader answered.
class ICardReader {
public:
    virtual ~ICardReader() = default;
    virtual int init(int port, int baud) = 0;                 // the handle, negative: no reader
    virtual int configCard(int handle, int type) = 0;
    virtual int card(int handle, int mode, quint32 &serial) = 0;
    virtual int loadKeyHex(int handle, int keyMode, int sector, const QString &key) = 0;
    virtual int authenticate(int handle, int keyMode, int sector) = 0;
    virtual int writeHex(int handle, int block, const QString &digits32) = 0;
    virtual void beep(int handle, int tenthsMs) = 0;
    virtual void reset(int handle, int ms) = 0;
    virtual void exit(int handle) = 0;
};

// The shipped reader: none answers.
class NoCardReader : public ICardReader {
public:
    int init(int, int) override { return -1; }
    int configCard(int, int) override { return -1; }
    int card(int, int, quint32 &) override { return -1; }
    int loadKeyHex(int, int, int, const QString &) override { return -1; }
    int authenticate(int, int, int) override { return -1; }
    int writeHex(int, int, const QString &) override { return -1; }
    void beep(int, int) override {}
    void reset(int, int) override {}
    void exit(int) override {}
};

using CardReaderFactory = std::function<std::unique_ptr<ICardReader>()>;
// The factory's reader when one was set, else the PC/SC reader when the daemon answers and the
// reader of [Card] "Reader" (or the first) is attached, else NoCardReader.
std::unique_ptr<ICardReader> MakeCardReader();
void SetCardReaderFactory(CardReaderFactory factory);

// The end of a card write. code: 256 text too short, 257 no reader, 258 card type not set, 259 no
// card, otherwise the block being opened or written when a call failed (0 for sector 0's key).
struct CardWriteResult {
    bool ok = false;
    int code = 0;
    quint32 serial = 0; // the card's serial when written
};

// Writes the record 32 digits a block from block 1 on, skipping each sector's last block, opening
// each sector with the key first; a record whose length is a multiple of 32 is followed by one
// block of zeros. The reader is opened and closed around the write.
CardWriteResult WriteCardData(ICardReader &reader, const QString &record, const QString &sectorKey);

// The serial of the card on the reader.
enum class CardRead { Read, NoReader, NoCard };
CardRead ReadCardSerial(ICardReader &reader, quint32 &serial);

} // namespace personnel
