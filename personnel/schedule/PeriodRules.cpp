/*
 * Parses and checks the texts of a period editor, and converts between those texts and a stored
 * period row. Clock texts go through ParseClock into minutes since midnight and come back out as
 * "hh:mm". FirstBadPeriodField validates the edit fields in a fixed order. PeriodFromEdits relies
 * on that check having passed, because unparsable fields become empty clocks or zeros.
 * ProposeWindow and LongtimeFor derive defaults from entered times, and PeriodDescription renders
 * a row as text.
 */
#include "personnel/schedule/PeriodRules.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QRegularExpression>

namespace personnel {

namespace {

QString twoDigits(int n)
{
    // Pads to width 2 with zeros, so 7 gives "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString clockText(int minutes)
{
    return twoDigits(minutes / 60) + QLatin1Char(':') + twoDigits(minutes % 60);
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are allowed: "5" and " 5 " pass, while "5.5" and "" do not.
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

std::optional<int> ParseClock(const QString &text)
{
    // Allows spaces around each part and one or two digits in each, so " 8 : 5 " matches; a third
    // digit or a sign does not.
    static const QRegularExpression clock(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = clock.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    // The range is checked after matching: "24:00" and "12:60" are rejected, and "23:59" gives
    // 1439.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::optional<QString> NormalClock(const QString &text)
{
    const auto minutes = ParseClock(text);
    if (!minutes)
        return std::nullopt;
    // Rewrites a valid clock in two-digit form, so "8:5" becomes "08:05".
    return clockText(*minutes);
}

std::optional<std::pair<QString, QString>> ProposeWindow(const QString &time)
{
    const auto minutes = ParseClock(time);
    if (!minutes)
        return std::nullopt;
    const int hour = *minutes / 60;
    const QString rest = QLatin1Char(':') + twoDigits(*minutes % 60);
    // The window spans two hours either side and wraps at midnight: "08:30" gives 06:30 to 10:30,
    // and "01:15" gives 23:15 to 03:15.
    return std::make_pair(twoDigits((hour + 22) % 24) + rest, twoDigits((hour + 2) % 24) + rest);
}

int LongtimeFor(const QString &intime, const QString &outtime)
{
    const auto in = ParseClock(intime);
    const auto out = ParseClock(outtime);
    // An unparsable time falls back to 480 minutes.
    if (!in || !out)
        return 480;
    const int minutes = *out - *in;
    // An out-time not after the in-time crosses midnight: 22:00 to 06:00 is -960 + 1440 = 480, and
    // equal times give a full 1440.
    return minutes <= 0 ? minutes + 1440 : minutes;
}

std::optional<PeriodField> FirstBadPeriodField(const PeriodEdits &e)
{
    // Fields are checked in this order and only the first failure is returned, so the editor can
    // focus on that field.
    if (e.name.trimmed().isEmpty())
        return PeriodField::Name;
    const std::pair<const QString *, PeriodField> times[] = {{&e.intime, PeriodField::Intime}, {&e.outtime, PeriodField::Outtime},
                                                             {&e.in1, PeriodField::In1},       {&e.in2, PeriodField::In2},
                                                             {&e.out1, PeriodField::Out1},     {&e.out2, PeriodField::Out2}};
    for (const auto &[text, field] : times)
        if (!ParseClock(*text))
            return field;
    if (!isWholeNumber(e.late))
        return PeriodField::Late;
    if (!isWholeNumber(e.early))
        return PeriodField::Early;
    bool isNumber = false;
    const double days = e.days.trimmed().toDouble(&isNumber);
    // A period worth no work day is meaningless; "0.0" and other zeros as well as "0".
    if (!isNumber || days <= 0)
        return PeriodField::Days;
    if (!isWholeNumber(e.longtime))
        return PeriodField::Longtime;
    return std::nullopt;
}

bool CheckOutStartsInCheckIn(const PeriodEdits &edits)
{
    const auto in1 = ParseClock(edits.in1), in2 = ParseClock(edits.in2), out1 = ParseClock(edits.out1);
    // True only when out1 lies in [in1, in2): with in1 07:00 and in2 09:00, an out1 of 08:00
    // qualifies and 09:00 does not.
    return in1 && in2 && out1 && *out1 < *in2 && *out1 >= *in1;
}

PeriodRow PeriodFromEdits(const PeriodEdits &e)
{
    PeriodRow p;
    p.Timename = e.name.trimmed();
    // A clock that does not parse becomes an empty text, and a number that does not parse becomes
    // 0.
    p.Intime = NormalClock(e.intime).value_or(QString());
    p.Outtime = NormalClock(e.outtime).value_or(QString());
    p.Bintime = NormalClock(e.in1).value_or(QString());
    p.Eintime = NormalClock(e.in2).value_or(QString());
    p.Bouttime = NormalClock(e.out1).value_or(QString());
    p.Eouttime = NormalClock(e.out2).value_or(QString());
    p.Latetime = e.late.trimmed().toInt();
    p.Leavetime = e.early.trimmed().toInt();
    p.WorkDays = e.days.trimmed().toDouble();
    p.Longtime = e.longtime.trimmed().toInt();
    p.Mustin = e.mustIn;
    p.Mustout = e.mustOut;
    p.IsOvertime = e.overtime;
    p.IsFreetime = e.floating;
    return p;
}

PeriodEdits EditsFromPeriod(const PeriodRow &p)
{
    PeriodEdits e;
    e.name = p.Timename;
    e.intime = p.Intime;
    e.outtime = p.Outtime;
    e.in1 = p.Bintime;
    e.in2 = p.Eintime;
    e.out1 = p.Bouttime;
    e.out2 = p.Eouttime;
    e.late = QString::number(p.Latetime);
    e.early = QString::number(p.Leavetime);
    // Days go through WorkDaysText, so a stored 1 shows as "1.00".
    e.days = WorkDaysText(p.WorkDays);
    e.longtime = QString::number(p.Longtime);
    e.mustIn = p.Mustin;
    e.mustOut = p.Mustout;
    e.overtime = p.IsOvertime;
    e.floating = p.IsFreetime;
    return e;
}

PeriodEdits NewPeriodEdits(const QString &name)
{
    PeriodEdits e;
    e.name = name;
    // A new period defaults to 5 minutes for late and early, one work day and 480 minutes.
    e.late = QStringLiteral("5");
    e.early = QStringLiteral("5");
    e.days = QStringLiteral("1");
    e.longtime = QStringLiteral("480");
    return e;
}

QString WorkDaysText(double workDays)
{
    // The printf-style pattern pads to width 8 with two decimals, and trimming drops the padding,
    // so 0.5 gives "0.50".
    return core::FormatLangText(QStringLiteral("%8.2f"), {workDays}).trimmed();
}

QString PeriodDescription(const PeriodRow &p)
{
    // Each minute count is followed by two spaces and the minute word; lines end with CRLF, with a
    // blank line after the period's name.
    const QString minute = QStringLiteral("  ") + core::GetLangText("Resource", "Minute", "分钟");
    return core::GetLangText("Resource", "TimeTable", "时间段：") + p.Timename + QStringLiteral("\r\n\r\n") + core::GetLangText("Resource", "Intime", "上班时间：") + p.Intime
           + QStringLiteral("\r\n") + core::GetLangText("Resource", "Offtime", "下班时间：") + p.Outtime + QStringLiteral("\r\n")
           + core::GetLangText("Resource", "Latetime", "记迟到时间：") + QString::number(p.Latetime) + minute + QStringLiteral("\r\n")
           + core::GetLangText("Resource", "Earlytime", "记早退时间：") + QString::number(p.Leavetime) + minute + QStringLiteral("\r\n")
           + core::GetLangText("Resource", "Workday", "记多少工作日：") + WorkDaysText(p.WorkDays) + QStringLiteral("  ") + core::GetLangText("Resource", "Day", "工作日")
           + QStringLiteral("\r\n") + core::GetLangText("Resource", "Worklong", "记多少时长：") + QString::number(p.Longtime) + minute;
}

} // namespace personnel
