#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace terminals {

// One bell as the bell dialog lists it: "HH:MM" and the weekday mask (Sunday 1 ... Saturday 64).
struct BellRow {
    QString time;
    int weekdays = 0;
};
inline constexpr int kBellSlots = 30;
// The 0x55 requests of a bell list: the rows from bell 1 on, then empty bells ("00:00", mask 0)
// while the bell index counted from 0 is below firstFreeSlot (the slot at which the dialog stopped
// loading stored bells; 31 when it loaded all thirty), so that deleted bells are cleared too; at
// most thirty.
std::vector<QByteArray> BellRequests(const std::vector<BellRow> &rows, int firstFreeSlot);

// Status names (0x71): the names from status 0 up to the first one that is empty or is just its own
// number (never named), at most sixteen.
QStringList StatusNamesToSend(const QStringList &statusTexts);
// n, then sixteen slots of 10 bytes (20 with extra user bytes, as UTF-16) in the model's text form.
QByteArray StatusNamesRequest(const QStringList &names, const QString &model, bool extraUserBytes);

// The machine number of 0x46/0x74 replies and 0x47/0x75 requests (four bytes).
QByteArray MachineNumberData(quint32 number);
QString MachineNumberText(QByteArrayView reply); // empty below four bytes

// Enrolment on the terminal (0x5C): user id (5), template number (1 or 2 finger, 10 face), step.
QByteArray EnrolRequest(quint64 userId, int templateNumber, int step);
namespace enrol {
constexpr int Enrolled = 0;
constexpr int Error = 1;
constexpr int MemoryFull = 4;
constexpr int NoAnswer = 8;
constexpr int UserEnrolled = 10;
constexpr int TemplateEnrolled = 11;
} // namespace enrol

// The management cards (0x1D): adding card, deleting card (FF FF FF FF when empty), FF FF FF FF,
// and a flag byte. The flag byte follows the terminals' rule as it stands: 1 when the adding card's
// first byte is not 0 (so also for an empty card, FF), plus 2 when the deleting card's first byte
// is not 0 (so not for small card numbers). It looks inverted, but terminals expect it.
// Nothing when a card text is neither empty nor a number of 32 bits.
std::optional<QByteArray> ManagementCardsRequest(const QString &addCard, const QString &deleteCard);

} // namespace terminals
