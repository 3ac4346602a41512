#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace terminals {

// The parameter pages of a fingerprint or card terminal as the parameter dialog shows them. Numeric
// fields are texts: empty means "not set" (byte 255). Combo boxes are indexes; -1 = no selection.
struct TerminalParamFields {
    // page 1
    QString E_pass;   // terminal password, at most 6 digits
    QString E_Sleep;  // minutes 0-250
    QString E_vol;    // 0-5
    int E_DTFormat = 0;
    int E_TTFormat = 0;
    // page 2
    int E_ver = 0;
    QString E_wghead; // Wiegand area code
    int E_Wiegand = 0;
    int E_Workcode = 0;
    int E_RealTime = 0;
    int E_Update = 0;
    int E_Ring = 0;       // 0 off, 1 on
    QString E_Locktime;   // seconds 0-15
    QString E_Record;     // record alarm 0-5000
    QString E_Space;      // repeat-punch interval 0-250
    QString EdtMagnetic;  // door-contact alarm delay 0-250
    // extended page (company texts)
    bool grp1Enabled = false;
    QString edt1, edt2, edt3; // name, address, fax
    // page 3
    bool cbb1Enabled = false;
    int cbb1 = 0; // input Wiegand card mode
    int cbb2 = 0; // anti-passback
    int cbb3 = -1; // Wiegand option (G4 models)
    int cbb4 = -1; // save invalid cards
    int cbb5 = 0;  // card reading mode
};

// Page 1's password bytes 8-10: high nibble of the first = digit count, then a 20-bit value.
QByteArray EncodeTerminalPassword(const QString &digits); // empty: 00 00 00
QString DecodeTerminalPassword(QByteArrayView threeBytes);

// Page 1 (16 bytes, as 0x30 returns it) to and from the fields; the write data of 0x31 is page bytes
// 8-15 followed by FF FF.
void Page1ToFields(QByteArrayView page1, TerminalParamFields &f);
QByteArray Page1FromFields(const TerminalParamFields &f); // 16 bytes; bytes 0-7 zero (not written)
QByteArray Page1WriteData(QByteArrayView page1);

// Page 2: the 14-byte record of the read (byte 13 is the door-contact delay on models without
// feature 6, byte 12 on those with it) and the 15 bytes of the write.
QByteArray Page2RecordFromReply(QByteArrayView replyData, const QString &model);
void Page2ToFields(QByteArrayView record, const QString &model, TerminalParamFields &f);
QByteArray Page2RecordFromFields(const TerminalParamFields &f, const QString &model);
QByteArray Page2WriteData(QByteArrayView record, const QString &model);

// Page 3: the 5-byte record (card mode, anti-passback, Wiegand option, invalid-card saving, card
// reading mode) = reply bytes 0, 14, 5, 12, 3; the write puts them back and 255 elsewhere.
QByteArray Page3RecordFromReply(QByteArrayView replyData);
void Page3ToFields(QByteArrayView record, const QString &model, TerminalParamFields &f);
QByteArray Page3RecordFromFields(const TerminalParamFields &f, const QString &model);
QByteArray Page3WriteData(QByteArrayView record);

// The company texts of the extended page (320 bytes).
struct ExtendedInfo {
    QString CompanyName; // at most 25 characters
    QString CompanyAddr; // at most 50
    QString CompanyFax;  // at most 15
};
constexpr int kExtendedPageSize = 320;
ExtendedInfo DecodeExtendedPage(QByteArrayView page, const QString &model);
QByteArray EncodeExtendedPage(const ExtendedInfo &info, const QString &model);

} // namespace terminals
