#pragma once

#include "core/settings/ConnectionString.h"
#include "personnel/wizard/StepResult.h"

#include <QSqlDatabase>
#include <QStringList>

namespace platform {
class IniFile;
}

namespace personnel {

// The setup wizard works on a connection of its own, closed when the wizard ends; the start-up
// then connects the data module as usual from the stored choice.
QSqlDatabase WizardDatabase(); // invalid while no database is chosen
void CloseWizardDatabase();

struct WizardDbChoice {
    bool opened = false;
    bool hasData = false; // BasePara holds a row: the database is in use
    QString company;      // that row's company
    QString error;        // why it did not open, the box's whole text (cannotConnectText; never the password)
    QString notice;       // a SQLite file the open found open to others (databaseFilesOpenNotice), else empty
};

// Opens the database on the wizard's connection (a missing SQLite file is made from the creation
// script; a database that is not ours is refused) and reads whether it already holds data. A
// refusal, and a file found open to others, are written to err.log too.
WizardDbChoice ChooseWizardDatabase(const core::DbConnectionInfo &info);

enum class ServerDbCreation { Created, AlreadyListed, BadName, Failed };

// Creates a database on the server of `info` under info.database and fills it from the creation
// script. A name the list already holds (compared without regard to case) or one that is not
// letters, digits and "_" is refused before anything is sent.
ServerDbCreation CreateWizardServerDatabase(const core::DbConnectionInfo &info, const QStringList &listed, QString *error);

// The database step's apply: the choice goes to [System] DBConnection, scrambled, and a database
// without data gets BasePara replaced by the company's row, in one transaction. A database that
// holds data is not written to (its parameters stay). False with the cause when writing fails.
bool ApplyWizardDatabase(platform::IniFile &attIni, const QString &connectionString, const TCompanyInfo &company,
                         bool hasData, QString *error);

} // namespace personnel
