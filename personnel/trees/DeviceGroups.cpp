#include "personnel/trees/DeviceGroups.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace personnel {

QStringList DeviceGroupNames(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT devicegroupname FROM DeviceGroup ORDER BY devicegroupid")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

QString DeviceGroupDisplayName(const QString &storedName)
{
    // The names the schema scripts and the upgrade insert, exactly as they insert them.
    static const QRegularExpression shipped(QStringLiteral("^DeviceGroup([1-5])$"));
    const QRegularExpressionMatch m = shipped.match(storedName);
    if (!m.hasMatch())
        return storedName;
    return core::FormatLangText(core::GetLangText("Resource", "DefaultDeviceGroup", "设备组%d"), {m.captured(1).toInt()});
}

QString DeviceGroupRootText()
{
    return core::GetLangText("FrmMain", "cxTreeview2.Items[0].Text", "全部设备组");
}

} // namespace personnel
