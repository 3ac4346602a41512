#pragma once

#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

// The cell colours of the analysis grids.
namespace attendance {

// The error texts of a punch in the current language ([Resource] RecordErrorType1 ... 5).
using ErrorTexts = std::array<QString, 5>;
ErrorTexts currentErrorTexts();

// The brush of an Errorshow cell: aqua, red, lime, the tooltip background, yellow for the five
// error texts in that order (the first equal one); none for any other text.
std::optional<QColor> errorShowColour(const QString &text, const ErrorTexts &texts, const QColor &tooltipBase);

// A stored colour in the 0x00BBGGRR byte order of LeaveClass.ViewColor.
QColor colourOfBgr(qint64 bgr);

// The colours of leave classes by name: each name looked up once (bound), white for an unknown or
// empty name, until the cache is cleared (the results are replaced or the classes may have changed).
class LeaveClassColours {
public:
    QColor colour(QSqlDatabase db, const QString &name);
    void clear() { m_colours.clear(); }

private:
    QHash<QString, QColor> m_colours;
};

} // namespace attendance
