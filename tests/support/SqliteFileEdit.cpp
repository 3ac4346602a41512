/*
 * Edits a SQLite file in place through a temporary, uniquely named Qt connection. Failures are
 * non-fatal expectations, so every statement is still tried and reported.
 */
#include "support/SqliteFileEdit.h"

#include "core/database/DbConnection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace testsupport {

QString sqliteFileWith(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("changed-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
    }
    core::closeDatabase(name);
    return file;
}

QString changedCopy(const QString &source, const QString &target, const QStringList &statements)
{
    // The target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target));
    return sqliteFileWith(target, statements);
}

} // namespace testsupport
