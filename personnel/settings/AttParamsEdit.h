#pragma once

#include "personnel/params/AttParams.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

// The attendance-parameter page's values: the rest-day mask, the number edits, and writing the
// BasePara row and a statistic item's rule.
namespace personnel {

// Monday (bit 0) ... Sunday (bit 6).
int RestDaysMask(const std::array<bool, 7> &days);
std::array<bool, 7> RestDaysOf(int mask);

// A rate or a rounding step as typed: a number, where 0 becomes 1; nullopt for anything that is
// not a number (an empty edit included).
std::optional<double> ParseRateText(const QString &text);
// An overtime-level edit: a number, or 0 for anything else.
double ParseLevelText(const QString &text);
// A value as the page shows it: "%8.2f" trimmed (rates), or the shortest decimal text.
QString RateText(double value);
QString ShortestText(double value);

// Writes the page's fields of BasePar into the BasePara row (Company and CustomField are left
// alone), then reads the row back into BasePar and the rules into StatRules.
bool SaveBasePara(QSqlDatabase db, const TBasePar &values, QString *error = nullptr);

// Stores a rule into StatRules[index] and its Statitems row. The step 0 becomes 1 and the symbol
// keeps two characters.
bool SaveStatRule(QSqlDatabase db, int index, TRULE rule, QString *error = nullptr);

} // namespace personnel
