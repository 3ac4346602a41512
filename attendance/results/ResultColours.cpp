/*
 * Colours the analysis grid cells. The five error texts are read from the language file, with
 * built-in defaults, and each is matched to a fixed brush. Leave-class colours are read from
 * LeaveClass.ViewColor, decoded from BGR byte order, and cached by name in LeaveClassColours until
 * clear() is called.
 */
#include "attendance/results/ResultColours.h"

#include "core/language/LanguageTexts.h"

#include <QSqlQuery>

namespace attendance {

ErrorTexts currentErrorTexts()
{
    // Default i is used for key RecordErrorType(i+1), so this order must match the brush order in
    // errorShowColour.
    static const char *const defaults[] = {"正常记录", "重复记录", "无效记录", "状态错误", "手工处理"};
    ErrorTexts texts;
    for (int i = 0; i < 5; ++i)
        texts[std::size_t(i)] = core::GetLangText(QStringLiteral("Resource"), QStringLiteral("RecordErrorType%1").arg(i + 1),
                                                  QString::fromUtf8(defaults[i]));
    return texts;
}

std::optional<QColor> errorShowColour(const QString &text, const ErrorTexts &texts, const QColor &tooltipBase)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::array<QColor, 5> brushes{QColor(0, 255, 255), QColor(255, 0, 0), QColor(0, 255, 0), tooltipBase,
                                        QColor(255, 255, 0)};
    // Only the first equal text counts, so if two language texts are equal the later brush never
    // shows.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (text == texts[i])
            return brushes[i];
    return std::nullopt;
}

QColor colourOfBgr(qint64 bgr)
{
    // Only the low three bytes are used. For example, 0x0000FF gives QColor(255, 0, 0) and
    // 0xFF0000 gives QColor(0, 0, 255).
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor LeaveClassColours::colour(QSqlDatabase db, const QString &name)
{
    // A cached white for an unknown name also returns here, so a class added later stays white
    // until clear().
    if (const auto found = m_colours.constFind(name); found != m_colours.cend())
        return *found;
    QColor colour(Qt::white);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ViewColor FROM LeaveClass WHERE Classname = ?"));
    q.addBindValue(name);
    // A failed query or a missing row leaves white, and that white is cached like a found colour.
    if (q.exec() && q.next())
        colour = colourOfBgr(q.value(0).toLongLong());
    m_colours.insert(name, colour);
    return colour;
}

} // namespace attendance
