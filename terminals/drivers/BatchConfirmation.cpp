/*
 * Formats the checked-terminal list for the batch confirmation and puts it into the message text.
 */
#include "terminals/drivers/BatchConfirmation.h"

#include "core/language/LangFormat.h"

namespace terminals {

namespace {

int captionsPerLine(int checked)
{
    // Bounds are inclusive: 40 checked give 1 per line, 41 give 2, and anything above 160 gives 5.
    if (checked <= 40)
        return 1;
    if (checked <= 80)
        return 2;
    if (checked <= 120)
        return 3;
    if (checked <= 160)
        return 4;
    return 5;
}

} // namespace

QString CheckedCaptionList(const QStringList &checkedCaptions)
{
    const int k = captionsPerLine(int(checkedCaptions.size()));
    QString list = QStringLiteral("\n");
    for (int i = 0; i < checkedCaptions.size(); ++i) {
        // With 100 checked, k is 3, so three lines of three captions are followed by the tenth
        // caption with " , " and then the dots.
        if (i == 10) {
            list += QStringLiteral("......\n");
            break;
        }
        list += checkedCaptions[i];
        list += (i + 1) % k == 0 ? QStringLiteral("\n") : QStringLiteral(" , ");
    }
    if (list.endsWith(QLatin1Char(' ')))
        list += QLatin1Char('\n');
    return list;
}

QString BatchConfirmationText(const QString &msg00, const QStringList &checkedCaptions)
{
    return core::FormatLangText(msg00, {CheckedCaptionList(checkedCaptions)});
}

} // namespace terminals
