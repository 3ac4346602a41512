/*
 * Keeps the template table as two parallel vectors of templates and Userids, whose shared index is
 * the slot a 1:N match reports, and fills it from UserFinger.
 */
#include "personnel/enrol/TemplateTable.h"

#include "core/database/Dialect.h"

#include <QSqlQuery>
#include <QVariant>

namespace personnel {

// Each slot is exactly 256 bytes: longer input is cut and shorter input zero-padded, so a 169-byte
// template gets 87 zeros.
bool TemplateTable::append(const QString &userid, const QByteArray &slot)
{
    if (count() >= kCapacity)
        return false;
    QByteArray bytes = slot.left(kSlotBytes);
    bytes.append(QByteArray(kSlotBytes - bytes.size(), '\0'));
    m_templates.push_back(bytes);
    m_userids.push_back(userid);
    return true;
}

void TemplateTable::removeUser(const QString &userid)
{
    // Walks from the end so that an erase never shifts an entry not yet visited; both vectors lose
    // the same index to stay aligned.
    for (size_t i = m_userids.size(); i-- > 0;)
        if (m_userids[i] == userid) {
            m_userids.erase(m_userids.begin() + qsizetype(i));
            m_templates.erase(m_templates.begin() + qsizetype(i));
        }
}

void TemplateTable::clear()
{
    m_templates.clear();
    m_userids.clear();
}

TemplateTable &SharedTemplateTable()
{
    static TemplateTable table;
    return table;
}

bool LoadTemplateTable(QSqlDatabase db, TemplateTable &table)
{
    table.clear();
    const core::Dialect dialect = core::Dialect::of(db);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Userid, Fingerid, FPTemplate FROM UserFinger WHERE Fingerid < 10 ORDER BY %1, Fingerid")
                    .arg(dialect.numeric(QStringLiteral("Userid")))))
        return false;
    struct Empty {
        QString userid;
        int fingerid;
    };
    std::vector<Empty> empty;
    // Rows without a template do not count toward the 10000 cap; once the table is full, the
    // remaining rows are not read, empty ones included.
    while (q.next() && table.count() < TemplateTable::kCapacity) {
        const QByteArray bytes = q.value(2).toByteArray();
        if (bytes.isEmpty()) {
            empty.push_back({q.value(0).toString(), q.value(1).toInt()});
            continue;
        }
        table.append(q.value(0).toString(), bytes.left(TemplateTable::kStoredBytes));
    }
    // The select is finished before the deletes run on the same connection; the deletes' results
    // are not checked, and true is returned once the select ran.
    q.finish();
    for (const Empty &e : empty) {
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM UserFinger WHERE Userid = :Userid AND Fingerid = :Fingerid"));
        del.bindValue(QStringLiteral(":Userid"), e.userid);
        del.bindValue(QStringLiteral(":Fingerid"), e.fingerid);
        del.exec();
    }
    return true;
}

} // namespace personnel
