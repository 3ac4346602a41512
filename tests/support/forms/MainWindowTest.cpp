#include "support/forms/MainWindowTest.h"

#include "support/forms/ProgramState.h"

#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

void MainWindowTest::SetUp()
{
    resetProgramState();
    markStartedBefore();
    dm = std::make_unique<core::TDM>();
    window = std::make_unique<core::TFrmMain>();
}

void MainWindowTest::TearDown()
{
    window.reset();
    dm.reset();
    resetProgramState();
}

void MainWindowTest::startUp()
{
    ASSERT_EQ(window->FormCreate(), std::nullopt);
}

void MainWindowTest::exec(const QString &sql)
{
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
}

} // namespace testsupport
