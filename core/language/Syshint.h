#pragma once

#include <QString>

namespace core {

// The current language's unit words of the statistic items.
struct TSyshint {
    QString HourText = QStringLiteral("小时");
    QString MinuteText = QStringLiteral("分钟");
    QString DayText = QStringLiteral("工作日");
};

extern TSyshint Syshint;

TSyshint ReadSyshint();

} // namespace core
