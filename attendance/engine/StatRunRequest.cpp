/*
 * Turns the statistics bar's department and person choices into the ids a statistics run uses.
 */
#include "attendance/engine/StatRunRequest.h"

namespace attendance {

namespace {

QList<int> parseIds(const QString &list)
{
    QList<int> ids;
    // Empty parts are skipped and non-numeric ones dropped: "0, 3,x,5" gives 0, 3, 5.
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

} // namespace

QList<int> departmentIds(const DeptSelection &s, const QString &operatorDeptList)
{
    switch (s.kind) {
    case DeptSelection::Kind::Node: {
        // The node's own id comes first, or 0 when it is unmarked, followed by the marked ids
        // below it.
        QList<int> ids{s.checked ? s.deptId : 0};
        ids += s.checkedBelow;
        return ids;
    }
    case DeptSelection::Kind::OtherRoot:
        return {-1};
    case DeptSelection::Kind::None:
    case DeptSelection::Kind::FirstRoot:
        break;
    }
    return parseIds(operatorDeptList);
}

std::optional<QString> chosenPersonId(int itemIndex, const QString &itemText)
{
    if (itemIndex <= 0)
        return std::nullopt;
    // The id is the text before the first run of four spaces, trimmed: "00123    Name" gives
    // "00123"; text with no such gap is taken whole.
    const qsizetype blanks = itemText.indexOf(QStringLiteral("    "));
    return (blanks < 0 ? itemText : itemText.left(blanks)).trimmed();
}

} // namespace attendance
