/*
 * Chooses the reader implementation and runs the two card operations over ICardReader. Each
 * operation opens the reader with init, leaves closing to OpenReader on every return, and selects
 * type A and reads the serial before anything else. WriteCardData then walks the Mifare block
 * layout, loading the key and authenticating on each sector's first block.
 */
#include "personnel/enrol/CardReader.h"

#include "personnel/enrol/CardSettings.h"
#include "personnel/enrol/PcscCardReader.h"

namespace personnel {

namespace {

constexpr int kPort = 100;
constexpr int kBaud = 115200;
constexpr int kTypeA = 65;
constexpr int kBlockDigits = 32;

CardReaderFactory &factory()
{
    static CardReaderFactory f;
    return f;
}

// Closes the reader when it leaves scope, whichever way the write ends.
class OpenReader {
public:
    OpenReader(ICardReader &reader, int handle) : m_reader(reader), m_handle(handle) {}
    ~OpenReader()
    {
        // init gives a negative handle when no reader answers. Both callers return before building
        // OpenReader in that case.
        if (m_handle >= 0) { // 0 is a valid handle too
            m_reader.reset(m_handle, 10);
            m_reader.exit(m_handle);
        }
    }
    int handle() const { return m_handle; }

private:
    ICardReader &m_reader;
    int m_handle;
};

} // namespace

std::unique_ptr<ICardReader> MakeCardReader()
{
    // An empty factory, as SetCardReaderFactory({}) sets, brings back the choice of PC/SC, then
    // NoCardReader.
    if (factory())
        return factory()();
    if (std::unique_ptr<ICardReader> pcsc = OpenPcscCardReader(CurrentCardSettings().reader))
        return pcsc;
    return std::make_unique<NoCardReader>();
}

void SetCardReaderFactory(CardReaderFactory f)
{
    factory() = std::move(f);
}

CardWriteResult WriteCardData(ICardReader &reader, const QString &record, const QString &sectorKey)
{
    // The length is checked before init, so a short text never opens the reader.
    if (record.size() < kBlockDigits)
        return {false, 256};
    const int handle = reader.init(kPort, kBaud);
    if (handle < 0)
        return {false, 257};
    OpenReader open(reader, handle);
    reader.beep(handle, 10);
    quint32 serial = 0;
    if (reader.configCard(handle, kTypeA) != 0)
        return {false, 258};
    if (reader.card(handle, 0, serial) != 0)
        return {false, 259};
    int offset = 0;
    // Because the test is <=, writing goes on until offset passes the end. A 1120-digit record
    // fills 35 blocks, ending at block 46. Block 47 is a trailer, and block 48, in sector 12, then
    // gets 32 zeros.
    for (int block = 0; offset <= record.size(); ++block) {
        if (block % 4 == 3)
            continue; // the sector trailer holds the keys
        if (block % 4 == 0) {
            const int sector = block / 4;
            // Sector 0 is also opened at block 0 before that block is skipped, so a key failure
            // there reports code 0.
            if (reader.loadKeyHex(handle, 0, sector, sectorKey) != 0 || reader.authenticate(handle, 0, sector) != 0)
                return {false, block};
        }
        if (block == 0)
            continue; // the maker's block
        // mid past the end gives an empty string, which is padded to 32 zeros.
        const QString piece = record.mid(offset, kBlockDigits).leftJustified(kBlockDigits, QLatin1Char('0'));
        if (reader.writeHex(handle, block, piece) != 0)
            return {false, block};
        offset += kBlockDigits;
    }
    for (int i = 0; i < 3; ++i)
        reader.beep(handle, 10);
    return {true, 0, serial};
}

CardRead ReadCardSerial(ICardReader &reader, quint32 &serial)
{
    const int handle = reader.init(kPort, kBaud);
    if (handle < 0)
        return CardRead::NoReader;
    OpenReader open(reader, handle);
    if (reader.configCard(handle, kTypeA) != 0 || reader.card(handle, 0, serial) != 0)
        return CardRead::NoCard;
    reader.beep(handle, 10);
    return CardRead::Read;
}

} // namespace personnel
