#include "core/database/FolderRuleText.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

namespace core {

QString folderFaultLines(const QList<FolderFault> &faults)
{
    QStringList lines;
    for (const FolderFault &fault : faults)
        lines << QStringLiteral("%1 (%2, %3)").arg(fault.path, fault.mode, fault.owner);
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
