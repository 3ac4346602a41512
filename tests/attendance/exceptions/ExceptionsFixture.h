/*
 * Gives each exceptions test a schema database of the backend named by its parameter, seeded with
 * people '1' and '2' in department 1 and '007' in department 2. SetUp creates the database, and
 * every helper reaches it through db(), so they can only run after SetUp succeeds. Writing helpers
 * assert on failure, while the reading helpers report failure through their return value.
 */
#pragma once

#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A database of either kind with two people of department 1 and one of department 2.
class ExceptionsDbTest : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        // A fatal failure in SetUp skips the test body, so later helpers never use an empty
        // pointer.
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'One', 1), ('2', 'Two', 1), ('007', 'Seven', 2)");
    }
    QSqlDatabase db() const { return s->db(); }
    void exec(const QString &sql)
    {
        QSqlDatabase d = db();
        QSqlQuery q(d);
        // The assertion only returns from this helper, not from the calling test. The failing SQL
        // text is printed.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        QSqlDatabase d = db();
        QSqlQuery q(d);
        // A failed query or a missing row gives -1, so a bad table or condition can never pass as
        // a count of zero.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    // Every row of a query as "a|b|c" lines.
    QStringList dump(const QString &sql)
    {
        QSqlDatabase d = db();
        QSqlQuery q(d);
        QStringList lines;
        // A failing query turns into the single line "error", so a comparison fails visibly
        // instead of matching an empty list.
        if (!q.exec(sql))
            return {QStringLiteral("error")};
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            lines << fields.join(QLatin1Char('|'));
        }
        return lines;
    }
    void punch(const char *user, const char *time, int type = 0, const char *sensor = "1")
    {
        // The sensor is spliced in unquoted, so it must be numeric text.
        exec(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Checktype, Sensorid) VALUES ('%1', '%2', %3, %4)")
                 .arg(QLatin1String(user), QLatin1String(time)).arg(type).arg(QLatin1String(sensor)));
    }

    // Owns the database for one test, created in SetUp.
    std::unique_ptr<testsupport::SchemaDatabase> s;
};
