/*
 * Gives the root department (Deptid 1 with SupDeptid 0) the interface-language company name,
 * trimmed and cut to the column width. An empty text changes nothing; a failed update returns the
 * driver's error.
 */
#include "core/database/RootDepartment.h"

#include "core/language/LanguageTexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace core {

namespace {

constexpr int kDeptNameWidth = 50;

} // namespace

bool nameRootDepartment(QSqlDatabase &db, QString *error)
{
    const QString name = GetLangText(QStringLiteral("Resource"), QStringLiteral("Company"), QStringLiteral("总公司"))
                             .trimmed()
                             .left(kDeptNameWidth);
    if (name.isEmpty())
        return true;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update Dept set DeptName=:name where Deptid=1 and SupDeptid=0"));
    query.bindValue(QStringLiteral(":name"), name);
    // If no row matches both ids, the update changes nothing and still succeeds.
    if (query.exec())
        return true;
    if (error)
        *error = QStringLiteral("naming the root department: ") + query.lastError().text();
    return false;
}

} // namespace core
