/*
 * Tests that formatDateTime expands pattern letters, quoted text and separators for a fixed time.
 * The first test passes its own FormatSettings on each call. The second test changes the
 * process-wide settings through setFormatSettings and restores them afterwards.
 */
#include "platform/DateTimeFormat.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeFormat, PatternTable)
{
    // Month and day names are filled in here so that mmm, mmmm, ddd and dddd resolve against these
    // lists, giving "Mar", "March", "Tue" and "Tuesday" in the table.
    platform::FormatSettings s;
    s.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.longMonthNames = {"January", "February", "March", "April", "May", "June", "July",
                        "August", "September", "October", "November", "December"};
    s.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.longDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The 45 ms part shows the difference between zzz and z: zzz pads to "045", while z gives
    // "45".
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9, 45)); // a Tuesday
    // At 00:05 the hour is 0, so the 12-hour forms print it as 12, while c prints it as 00.
    const QDateTime morning(QDate(2024, 3, 5), QTime(0, 5, 0));
    struct Case { const char *pattern; QDateTime value; const char *expected; };
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss", t, "2024-03-05 14:07:09"},
        {"yyyy-mm-dd hh:mm:ss", t, "2024-03-05 14:07:09"},   // mm after hh is minutes
        {"YYYY-MM-DD HH:MM:SS", t, "2024-03-05 14:07:09"},   // letters are case-insensitive
        {"mm-dd ", t, "03-05 "},                              // mm alone is the month
        {"hh mm mm", t, "14 07 03"},                          // only the first mm after hh is minutes
        {"yyyymmddhhnnss", t, "20240305140709"},
        {"dd-mm-yyyy hh:mm:ss", t, "05-03-2024 14:07:09"},
        {"yymmdd", t, "240305"},
        {"y/m/d", t, "24-3-5"},                               // "/" is the date separator
        {"d mmm mmmm", t, "5 Mar March"},
        {"ddd dddd", t, "Tue Tuesday"},
        {"ddddd", t, "2024-03-05"},
        {"c", t, "2024-03-05 14:07:09"},
        {"c", morning, "2024-03-05 00:05:00"},
        {"t", t, "14:07:09"},
        {"h:n:s.zzz z", t, "14:7:9.045 45"},
        {"hh:nn am/pm", t, "02:07 pm"},
        {"hh:nn AM/PM", morning, "12:05 AM"},
        {"h a/p", t, "2 p"},
        {"hh ampm", morning, "12 AM"},
        {"'yyyy' \"mm\" yyyy", t, "yyyy mm 2024"},           // quoted text stays literal
        {"hh'h'mm", t, "14h07"},
        {"[yyyy]", t, "[2024]"},
    };
    // The pattern is streamed after each check so that a failing row names its own case.
    for (const Case &c : cases)
        EXPECT_EQ(platform::formatDateTime(QString::fromLatin1(c.pattern), c.value, s), QString::fromLatin1(c.expected))
            << c.pattern;
}

TEST(DateTimeFormat, ProcessWideSettingsApply)
{
    // The settings are shared by the whole process, so a copy is taken here and put back at the
    // end; later tests would see the change otherwise.
    const auto saved = platform::formatSettings();
    auto s = saved;
    s.dateSeparator = QLatin1Char('.');
    s.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    platform::setFormatSettings(s);
    // Without a settings argument the process-wide settings apply: ddddd follows shortDateFormat
    // "dd/mm/yyyy" with each "/" written as the date separator '.', giving "31.12.2024".
    EXPECT_EQ(platform::formatDateTime("ddddd", QDateTime(QDate(2024, 12, 31), QTime())), "31.12.2024");
    platform::setFormatSettings(saved);
}

} // namespace
