#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace testsupport {

// A Mifare Classic 1K card (16 sectors of 4 blocks, key A checked) laid on the virtual reader of
// pcsc-lite (vpcd): it connects to the reader's port on 127.0.0.1 and answers the storage-card
// commands of contactless readers (get serial, load key, authenticate, read and update binary).
// vpcd's messages are a 2-byte big-endian length and the data: 1 byte is power off (0), power on
// (1), reset (2) or get ATR (4); anything else is a command APDU, answered with the response.
class VirtualStorageCard {
public:
    struct Options {
        QByteArray uid = QByteArray::fromHex("04A1B2C3");
        QByteArray keyA = QByteArray::fromHex("3C9A71E05B4D"); // of every sector
        int removedAtWrite = 0; // the card leaves the field after answering this update (from 1)
        int keepsNotBlock = -1; // answers 90 00 to updates of this block but keeps the old data
        const char *atrHex = nullptr; // the answer to reset; none: a Mifare Classic 1K's
        // How the update of number stallAtUpdate (from 1) is answered: after lateMs, with no
        // bytes at all, or never (nothing more is answered then).
        enum class Stall { None, Late, Empty, Never };
        Stall stall = Stall::None;
        int stallAtUpdate = 0;
        int lateMs = 0;
    };

    VirtualStorageCard(int port, Options options);
    ~VirtualStorageCard(); // takes the card away
    bool inserted() const { return m_socket >= 0; } // connected to the reader
    QByteArray block(int number) const;
    int updates() const { return m_updates; }
    bool trailerOrMakerBlockWritten() const { return m_forbiddenWrite; }

    // The environment's virtual reader: pcscd's socket (PCSCLITE_CSOCK_NAME) and the port vpcd
    // waits on (PALVENORA_VPCD_PORT). Empty reason when both are there.
    static QString missingReader();
    // The virtual reader's first slot, where the cards are laid.
    static int readerPort();
    static constexpr const char *kReaderName = "Virtual PCD 0 00 00";
    // Waits until pcscd sees the card on the reader (or sees none); false after the time.
    static bool readerSees(bool card, int milliseconds = 10000);
    // A card on the reader's first slot once pcscd sees it: laid again when pcscd missed it (a
    // card laid just after another left is now and then not noticed). Null after three tries.
    static std::unique_ptr<VirtualStorageCard> layOnReader(const Options &options);
    static std::unique_ptr<VirtualStorageCard> layOnReader() { return layOnReader(Options{}); }

private:
    void run();
    QByteArray answer(const QByteArray &apdu, bool &removeNow);

    Options m_options;
    int m_socket = -1;
    std::array<QByteArray, 64> m_blocks;
    mutable std::mutex m_mutex;
    QByteArray m_loadedKey;
    int m_sector = -1; // the authenticated sector
    std::atomic<int> m_updates{0};
    std::atomic<bool> m_forbiddenWrite{false};
    std::atomic<bool> m_closing{false};
    bool m_silent = false; // stalled for ever
    std::thread m_thread;
};

// One test at a time on the virtual reader (ctest runs test processes in parallel): held from
// construction to destruction, through a lock file beside pcscd's socket.
class VirtualReaderTurn {
public:
    VirtualReaderTurn();
    ~VirtualReaderTurn();
    VirtualReaderTurn(const VirtualReaderTurn &) = delete;
    VirtualReaderTurn &operator=(const VirtualReaderTurn &) = delete;

private:
    int m_fd = -1;
};

} // namespace testsupport
