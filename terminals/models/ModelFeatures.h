#pragma once

#include <QString>

namespace terminals {

// What a terminal model can do, decided from the model name it reports (command 0x48). The name is
// taken as it is: case-sensitive, untrimmed. An empty name has no feature; features 15, 16 and
// above 34 are never set. Feature 29 also depends on the terminal's firmware text.
bool ModelHasFeature(const QString &model, int feature, const QString &firmware = QString());

// The user records of the terminal carry 10 more bytes and come 8 per request: never with feature 8
// or 17; always with feature 18; otherwise unless the firmware text's second character is "1" or
// above "9".
bool ExtraUserBytesFor(const QString &model, const QString &firmware);

// Names for the features the operations ask.
namespace feature {
constexpr int MessagesAccessBells = 1;  // 0x56-0x59, 0x51/0x53, 0x55
constexpr int NoTemplateRead = 3;
constexpr int OpenDoor = 5;             // 0x5E
constexpr int TenFingers = 6;
constexpr int Utf8UserRecords = 7;      // 64-byte UTF-8 names, 0x22/0x23
constexpr int NoBig5Conversion = 8;
constexpr int StatusPoll = 12;          // 0x2F in real-time polling
constexpr int MachineNoPair = 14;       // 0x46/0x47 instead of 0x74/0x75
constexpr int NoExtraUserBytes = 17;
constexpr int ExtraUserBytes = 18;
constexpr int ExtendedPage = 21;        // 0x7A/0x7B
constexpr int AdminCards = 22;          // 0x1C
constexpr int Enrolment = 23;
constexpr int NoParamPage3 = 24;
constexpr int Photos = 25;
constexpr int MobileNetwork = 26;
constexpr int Iris = 27;
constexpr int Utf16LongUserRecords = 29; // 20 extra bytes, UTF-16 names
constexpr int RecordQueryAndFirmware = 30;
constexpr int SingleFaceOrIrisTemplate = 31;
constexpr int StatusSwitching = 32;
constexpr int StatusSwitchingEx = 33;
constexpr int NoMessagesOrStatusNames = 34;
} // namespace feature

} // namespace terminals
