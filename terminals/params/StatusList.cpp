/*
 * Fills the process-wide StatusList from the table Status one number at a time, inserting the
 * default row for any status number not yet stored.
 */
#include "terminals/params/StatusList.h"

#include "core/database/DataModule.h"

#include <QSqlError>
#include <QSqlQuery>

namespace terminals {

std::array<TStatusEntry, kStatusCount> StatusList;

namespace {

bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

bool LoadStatusTable(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    for (int n = 0; n < kStatusCount; ++n) {
        q.prepare(QStringLiteral("Select StatusChar, StatusText from Status where Statusid=:Statusid"));
        q.bindValue(QStringLiteral(":Statusid"), n);
        if (!q.exec())
            return fail(q, error);
        QString statusChar, statusText;
        // Only the first row found for a number is used.
        if (q.next()) {
            statusChar = q.value(0).toString();
            statusText = q.value(1).toString();
        } else {
            statusChar = QString::number(n);
            // Status 0 becomes "In" and 1 becomes "Out"; status 5 gets "5" as both its character
            // and its text.
            statusText = n == 0 ? QStringLiteral("In") : n == 1 ? QStringLiteral("Out") : QString::number(n);
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("Insert into Status (Statusid, StatusChar, StatusText) values "
                                       "(:Statusid, :StatusChar, :StatusText)"));
            ins.bindValue(QStringLiteral(":Statusid"), n);
            ins.bindValue(QStringLiteral(":StatusChar"), statusChar);
            ins.bindValue(QStringLiteral(":StatusText"), statusText);
            if (!ins.exec())
                return fail(ins, error);
        }
        q.finish();
        // Each entry is set only after its row was read or inserted, so a failure leaves earlier
        // entries set and later ones as they were.
        StatusList[std::size_t(n)] = {QString::number(n), statusChar, statusText};
    }
    return true;
}

bool LoadStatusTable(QString *error)
{
    // With no data module, an empty QSqlDatabase is passed in place of a connection.
    return LoadStatusTable(core::DM ? core::DM->ADOConnection1() : QSqlDatabase(), error);
}

} // namespace terminals
