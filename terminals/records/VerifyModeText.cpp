/*
 * Turns a punch's AttFlag into a label built from the language texts, joining two methods with
 * '+'. Values listed in the switch have fixed labels. Any other value above 3 whose low two bits
 * are both set is read as a numbered finger, optionally combined with a password or card.
 */
#include "terminals/records/VerifyModeText.h"

#include "core/language/LanguageTexts.h"

using core::GetLangText;

namespace terminals {

namespace {

QString finger() { return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag0"), QStringLiteral("指纹")); }
QString finger1() { return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag1"), QStringLiteral("指纹1")); }
QString finger2() { return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag2"), QStringLiteral("指纹2")); }
QString password() { return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag3"), QStringLiteral("密码")); }
QString card() { return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag4"), QStringLiteral("卡")); }
QString face() { return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag5"), QStringLiteral("人脸")); }

QString plus(const QString &a, const QString &b) { return a + QLatin1Char('+') + b; }

} // namespace

QString VerifyModeText(int attFlag)
{
    // Exact values come first: 3 and 128, for example, never reach the bit rules below.
    switch (attFlag) {
    case 1: return finger1();
    case 2: return finger2();
    case 3: return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag7"), QStringLiteral("蓝牙"));
    case 4: return password();
    case 5: return plus(password(), finger1());
    case 6: return plus(password(), finger2());
    case 8: return card();
    case 9: return plus(card(), finger1());
    case 10: return plus(card(), finger2());
    case 12: return plus(card(), password());
    case 16: return face();
    case 20: return plus(password(), face());
    case 24: return plus(card(), face());
    case 32: return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag6"), QStringLiteral("虹膜"));
    case 64: return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag8"), QStringLiteral("出门按钮"));
    case 128: return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag9"), QStringLiteral("无效记录"));
    case 192:
        return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag10"), QStringLiteral("软件开门"));
    default: break;
    }
    // For 39 (bits 0, 1, 2 and 5), the number is 39 / 16 = 2 and bit 4 is set, so the result is
    // password() + '+' + finger() followed by 2. For 35, neither bit 4 nor bit 8 is set, so the
    // result is finger() followed by 2.
    if (attFlag > 3 && (attFlag & 3) == 3) {
        QString number = finger() + QString::number(attFlag / 16);
        // Bit 4 is tested before bit 8, so a value with both gets the password label.
        if (attFlag & 4)
            return plus(password(), number);
        if (attFlag & 8)
            return plus(card(), number);
        return number;
    }
    // Any value not covered, 0 among them, gets an empty text.
    return QString();
}

} // namespace terminals
