// The operators page with personnel's department checklist, as the program wires it: the page's
// tree shows every department (never the leaving staff), marks the chosen operator's departments,
// checks all or inverts, and what is checked becomes a new operator's departments or, applied,
// the selected operator's; applying the own departments announces it.

#include "core/forms/OperatorsPage.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/Login.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/operators/OwnOperatorChanges.h"
#include "personnel/trees/DeptTreeChecklist.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace core;

class OperatorsPageDepartmentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QString());
        ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
        setDepartmentChecklistFactory([] { return std::make_unique<personnel::DeptTreeChecklist>(); });
        for (const char *sql : {"INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Sales', 1)",
                                "INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (3, 'Stores', 1)"}) {
            QSqlQuery q(schema.db());
            ASSERT_TRUE(q.exec(QLatin1String(sql))) << q.lastError().text().toStdString();
        }
        ProvisionMissingPasswords(schema.db(), QStringLiteral("407316"));
        ASSERT_EQ(TLoginCheck(schema.db()).attempt(QStringLiteral("admin"), QStringLiteral("407316")), LoginOutcome::LoggedOn);
        ASSERT_TRUE(LoginUser.hasPower(4, 8)); // the leaving-staff right, which the page's tree ignores
        ASSERT_TRUE(store().setOperatorDepts(LoginUser.OPid, {2}));
    }
    void TearDown() override
    {
        setDepartmentChecklistFactory(nullptr);
        LoginUser = TLoginUser{};
    }
    OperatorStore store() const { return OperatorStore(schema.db()); }
    QList<int> checked(TOperatorsPage &page) const { return page.departments()->checkedIds(); }

    testsupport::SchemaDatabase schema{testsupport::Backend::Sqlite};
    testsupport::ScriptedOperatorUi ui;
};

TEST_F(OperatorsPageDepartmentsTest, TheTreeShowsEveryDepartmentWithTheOperatorsMarked)
{
    TOperatorsPage page;
    page.load(schema.db(), QStringLiteral("Init-9"));
    ASSERT_NE(page.departments(), nullptr);
    const QAbstractItemModel *model = page.cxTreeView5->model();
    ASSERT_EQ(model, page.departments()->model());
    ASSERT_EQ(model->rowCount(), 1); // no leaving-staff node
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("总公司"));
    EXPECT_EQ(model->rowCount(root), 2);
    EXPECT_EQ(model->index(0, 0, root).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)); // Sales, admin's
    EXPECT_EQ(checked(page), QList<int>{2});

    page.Button38Click(); // invert
    EXPECT_EQ(checked(page), (QList<int>{1, 3}));
    page.Button37Click(); // all
    EXPECT_EQ(checked(page), (QList<int>{1, 2, 3}));
    page.L_UserClick(); // choosing the operator again shows its departments
    EXPECT_EQ(checked(page), QList<int>{2});
}

TEST_F(OperatorsPageDepartmentsTest, CheckedDepartmentsBecomeTheOperatorsDepartments)
{
    TOperatorsPage page;
    page.load(schema.db(), QStringLiteral("Init-9"));
    QSignalSpy ownDepts(OwnOperatorChanges::instance(), &OwnOperatorChanges::deptsChanged);

    // A new operator gets the checked departments.
    page.Button38Click();
    page.E_User3->setText(QStringLiteral("Hanna"));
    page.Button35->click();
    ASSERT_EQ(page.L_User->currentItem()->text(), QStringLiteral("Hanna"));
    EXPECT_EQ(store().operatorDepts(QStringLiteral("HANNA")), (std::set<int>{1, 3}));

    // Applied to another operator: stored, not announced.
    page.Button37Click();
    page.Button39->click();
    EXPECT_EQ(store().operatorDepts(QStringLiteral("HANNA")), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(ownDepts.count(), 0);

    // Applied to the logged-on operator: stored, the session's list follows, announced.
    page.L_User->setCurrentRow(0);
    page.L_UserClick();
    ASSERT_EQ(page.L_User->currentItem()->text(), QStringLiteral("admin"));
    page.Button38Click();
    page.Button39->click();
    EXPECT_EQ(store().operatorDepts(QStringLiteral("admin")), (std::set<int>{1, 3}));
    EXPECT_EQ(LoginUser.DeptList, QStringLiteral("0,1,3"));
    EXPECT_EQ(ownDepts.count(), 1);
}

} // namespace
