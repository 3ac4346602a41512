/*
 * Manages the setup wizard's own named connection. Choosing a database reopens that connection and
 * probes BasePara to tell whether the database is already in use. Creating a server database goes
 * through the shared server-open path with the create prompt already answered. Applying the step
 * writes the company row, only for a database without data, and then stores the connection choice
 * in the settings file. ApplyWizardDatabase reads the connection through WizardDatabase, so
 * without an earlier successful choice it fails with "no database chosen".
 */
#include "personnel/wizard/WizardDatabase.h"

#include "core/database/CannotConnectText.h"
#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "core/database/ServerDatabase.h"
#include "core/logs/ErrLog.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "platform/IniFile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

const QString kConnection = QStringLiteral("palvenora-wizard");

} // namespace

QSqlDatabase WizardDatabase()
{
    // database(name, false) fetches the registered connection without opening it; an unregistered
    // name gives a default-constructed, invalid QSqlDatabase.
    return QSqlDatabase::contains(kConnection) ? QSqlDatabase::database(kConnection, false) : QSqlDatabase();
}

void CloseWizardDatabase()
{
    if (QSqlDatabase::contains(kConnection))
        core::closeDatabase(kConnection);
}

WizardDbChoice ChooseWizardDatabase(const core::DbConnectionInfo &info)
{
    WizardDbChoice choice;
    // Any earlier choice is closed first, so a second pick never reuses the previous connection.
    CloseWizardDatabase();
    const core::DbOpenResult opened = core::openDatabase(info, kConnection);
    // The open has narrowed it: said now, since no later start can tell.
    choice.notice = core::databaseFilesOpenNotice(opened.wasOpenToOthers);
    if (!opened.ok) {
        core::WriteErrLog(QStringLiteral("Database"), opened.error);
        choice.error = core::cannotConnectText(info, opened, core::CannotConnectLead::ChooseAgain);
        return choice;
    }
    QSqlDatabase db = WizardDatabase();
    QSqlQuery q(db);
    // A database whose BasePara cannot be selected is treated as another schema and refused.
    if (!q.exec(QStringLiteral("SELECT Company FROM BasePara"))) {
        const QSqlError error = q.lastError();
        const core::ConnectFailure failure =
            info.isSqlite() ? core::sqliteConnectFailure(error) : core::ConnectFailure::Other;
        choice.error = core::cannotConnectText(core::toConnectionString(info), failure, {}, error.text(),
                                               core::CannotConnectLead::ChooseAgain);
        // The query and the handle are dropped before the close, so the close does not find the
        // connection still in use.
        q = QSqlQuery();
        db = QSqlDatabase();
        CloseWizardDatabase();
        return choice;
    }
    choice.opened = true;
    // Only the first row is read: any row means the database holds data, and that row's Company is
    // returned.
    if (q.next()) {
        choice.hasData = true;
        choice.company = q.value(0).toString();
    }
    return choice;
}

ServerDbCreation CreateWizardServerDatabase(const core::DbConnectionInfo &info, const QStringList &listed, QString *error)
{
    // This is checked before the name's form, so a listed name is reported as AlreadyListed even
    // when it is also a bad name.
    if (listed.contains(info.database, Qt::CaseInsensitive))
        return ServerDbCreation::AlreadyListed;
    if (!core::Dialect::isValidDatabaseName(info.database))
        return ServerDbCreation::BadName;
    core::ServerDbPrompts prompts;
    prompts.confirmCreate = [] { return true; }; // the operator asked for it with the create button
    const core::ServerDbResult r = core::OpenServerDatabase(info, prompts);
    if (r.ok)
        return ServerDbCreation::Created;
    *error = r.said.isEmpty() ? r.error : r.said;
    return ServerDbCreation::Failed;
}

bool ApplyWizardDatabase(platform::IniFile &attIni, const QString &connectionString, const TCompanyInfo &company,
                         bool hasData, QString *error)
{
    // A database that holds data keeps its BasePara; only the connection choice is stored below.
    if (!hasData) {
        QSqlDatabase db = WizardDatabase();
        if (!db.isValid() || !db.transaction()) {
            *error = db.isValid() ? db.lastError().text() : QStringLiteral("no database chosen");
            return false;
        }
        QSqlQuery q(db);
        // The delete and the insert share the transaction, so BasePara ends up either with the one
        // company row or unchanged.
        bool ok = q.exec(QStringLiteral("DELETE FROM BasePara"));
        if (ok) {
            // The columns the wizard does not ask for, faxnumber and province, are written as
            // empty strings.
            q.prepare(QStringLiteral("INSERT INTO BasePara (Company, contacts, address, country, telephone, faxnumber, email, "
                                     "website, province) VALUES (:company, :contacts, :address, :country, :telephone, '', "
                                     ":email, :website, '')"));
            q.bindValue(QStringLiteral(":company"), company.Company);
            q.bindValue(QStringLiteral(":contacts"), company.Contacts);
            q.bindValue(QStringLiteral(":address"), company.Address);
            q.bindValue(QStringLiteral(":country"), company.Country);
            q.bindValue(QStringLiteral(":telephone"), company.Telephone);
            q.bindValue(QStringLiteral(":email"), company.Email);
            q.bindValue(QStringLiteral(":website"), company.Website);
            ok = q.exec();
        }
        if (!ok || !db.commit()) {
            *error = q.lastError().isValid() ? q.lastError().text() : db.lastError().text();
            db.rollback();
            return false;
        }
    }
    // The setting is written only after BasePara succeeded, so a failed database write above
    // leaves the stored connection choice as it was.
    if (!core::CoreSettings::DBConnection.write(attIni, core::storedFromConnectionString(connectionString))) {
        *error = core::SettingsNotSavedText(attIni.path());
        return false;
    }
    return true;
}

} // namespace personnel
