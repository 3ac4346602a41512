// Department trees on a real database of either kind: the first root made for an empty table, an
// unreadable table reported, departments whose parent comes later, the leaving-staff node by right
// and by tree, the operator's departments marked, the check-state toggle and the collectors.

#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "personnel/trees/DeptTree.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace core;
using namespace personnel;
using testsupport::Backend;

// Each test runs once per database backend. SetUp resets the language to the built-in texts, logs
// in as the admin operator and empties Dept so every test builds its own departments.
class DeptTreeTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        setCurrentLanguage(QString());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        LoginUser = TLoginUser{};
        // The schema must already contain an admin operator, because the optional is dereferenced
        // without a check.
        LoginUser.OPid = *OperatorStore(schema->db()).operatorId(QStringLiteral("admin"));
        LoginUser.OPName = QStringLiteral("ADMIN");
        exec(QStringLiteral("DELETE FROM Dept"));
    }
    // LoginUser is shared state, so the powers a test grants must not leak into the next test.
    void TearDown() override { LoginUser = TLoginUser{}; }

    void exec(const QString &sql)
    {
        QSqlQuery q(schema->db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Values are bound rather than spliced into the SQL, so names with quotes or non-ASCII text
    // need no escaping.
    void dept(int id, const char *name, int parent)
    {
        QSqlQuery q(schema->db());
        q.prepare(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (:id, :name, :parent)"));
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":name"), QString::fromUtf8(name));
        q.bindValue(QStringLiteral(":parent"), parent);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // "name(id)[state]" of every node, children in braces.
    static QString shape(const DeptTreeModel &tree, const QModelIndex &parent = QModelIndex())
    {
        QStringList parts;
        for (int r = 0; r < tree.rowCount(parent); ++r) {
            const QModelIndex i = tree.index(r, 0, parent);
            QString text = i.data().toString() + QStringLiteral("(%1)[%2]").arg(tree.deptId(i)).arg(tree.state(i));
            if (tree.rowCount(i) > 0)
                text += QLatin1Char('{') + shape(tree, i) + QLatin1Char('}');
            parts << text;
        }
        return parts.join(QLatin1Char(' '));
    }
    // The search is linear over every node and returns an invalid index when the id is absent.
    QModelIndex node(const DeptTreeModel &tree, int id)
    {
        for (const QModelIndex &i : tree.allNodes())
            if (tree.deptId(i) == id)
                return i;
        return {};
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
};

// With no departments, the build creates the root under the built-in language's name, selects it
// and makes it the only department the admin manages.
TEST_P(DeptTreeTest, AnEmptyTableGetsTheRootDepartmentManagedByTheOperator)
{
    DeptTreeModel tree;
    BuildDeptTree(tree, schema->db(), LeavingNode::WithRight);
    ASSERT_EQ(tree.rowCount(), 1);
    EXPECT_EQ(tree.index(0, 0).data().toString(), QStringLiteral("总公司"));
    EXPECT_EQ(tree.selectedNode(), tree.index(0, 0));
    const int root = tree.deptId(tree.index(0, 0));
    EXPECT_EQ(OperatorStore(schema->db()).operatorDepts(QStringLiteral("admin")), std::set<int>{root});
}

TEST_P(DeptTreeTest, AnUnreadableTableIsReportedAndGetsNoRootDepartment)
{
    dept(1, "Head", 0);
    DeptTreeModel tree;
    EXPECT_TRUE(BuildDeptTree(tree, schema->db(), LeavingNode::Never));
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[1]"));
    const std::set<int> managed = OperatorStore(schema->db()).operatorDepts(QStringLiteral("admin"));

    // Renaming the table makes the next build's query fail.
    exec(QStringLiteral("ALTER TABLE Dept RENAME TO DeptGone"));
    // The failed build returns false, empties the tree it was given and creates no root, so the
    // operator's departments stay as they were.
    EXPECT_FALSE(BuildDeptTree(tree, schema->db(), LeavingNode::Never));
    EXPECT_EQ(tree.rowCount(), 0) << "the last build's departments are gone";
    EXPECT_EQ(OperatorStore(schema->db()).operatorDepts(QStringLiteral("admin")), managed);
}

// Rows whose parent chain never reaches SupDeptid 0 are left out, both the missing parent (5) and
// the cycle (6, 7).
TEST_P(DeptTreeTest, DepartmentsAppearUnderTheirParentWhereverTheParentsRowSorts)
{
    dept(1, "Head", 0);
    dept(2, "Sales", 3);   // its parent's row sorts after it (SupDeptid 4 > 3)
    dept(3, "Region", 4);
    dept(4, "North", 1);
    dept(5, "Lost", 99);   // no such parent
    dept(6, "Loop A", 7);  // a cycle never reaches a root
    dept(7, "Loop B", 6);
    dept(8, "Branch", 0);
    dept(9, "Store", 8);
    DeptTreeModel tree;
    BuildDeptTree(tree, schema->db(), LeavingNode::Never);
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[1]{North(4)[1]{Region(3)[1]{Sales(2)[1]}}} Branch(8)[1]{Store(9)[1]}"));
    // When no department is new, the last root becomes the selected node.
    EXPECT_EQ(tree.selectedNode(), tree.index(1, 0)); // the last root
}

TEST_P(DeptTreeTest, TheLeavingStaffNodeNeedsTheRightAndATreeThatShowsIt)
{
    dept(1, "Head", 0);
    DeptTreeModel tree;
    BuildDeptTree(tree, schema->db(), LeavingNode::WithRight);
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[1]"));

    // 1|0x100 is the value this test uses to grant the right. The leaving-staff node then appears
    // after the roots, with id -1 and checked.
    LoginUser.Powers[3] = 1 | 0x100;
    BuildDeptTree(tree, schema->db(), LeavingNode::WithRight);
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[1] 离职人员(-1)[2]"));
    BuildDeptTree(tree, schema->db(), LeavingNode::Never); // operators page, departments pages, editors
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[1]"));
}

TEST_P(DeptTreeTest, TheOperatorsDepartmentsAreMarkedInEveryRootAndIdsAreDelimited)
{
    dept(1, "Head", 0);
    dept(12, "Twelve", 1);
    dept(13, "Thirteen", 1);
    dept(20, "Second", 0);
    dept(21, "Under second", 20);
    OperatorStore store(schema->db());
    const auto group = store.groupId(QStringLiteral("admin"));
    const auto clerk = store.addOperator(QStringLiteral("Clerk"), *group, QStringLiteral("x"));
    ASSERT_TRUE(clerk);
    ASSERT_TRUE(store.setOperatorDepts(*clerk, {12, 21}));
    // The CLERK name is given in a different case from the stored "Clerk" and still finds the
    // operator's departments, 12 and 21, under both roots.
    LoginUser.Powers[3] = 0x101;

    DeptTreeModel tree;
    BuildDeptTree(tree, schema->db(), LeavingNode::WithRight);
    CheckOperatorDepts(QStringLiteral("CLERK"), tree, schema->db());
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[1]{Twelve(12)[2] Thirteen(13)[1]} Second(20)[1]{Under second(21)[2]} 离职人员(-1)[2]"));
    // Ids come in tree order, and the checked leaving-staff node contributes -1.
    EXPECT_EQ(CheckedDeptIds(tree), (QList<int>{12, 21, -1}));
}

TEST_P(DeptTreeTest, TogglingAndCollectingCheckedDepartments)
{
    dept(1, "Head", 0);
    dept(2, "A", 1);
    dept(3, "A1", 2);
    dept(4, "B", 1);
    dept(5, "Second", 0);
    // The second constructor argument is passed as true here.
    DeptTreeModel tree(nullptr, true);
    BuildDeptTree(tree, schema->db(), LeavingNode::Never);

    // A root takes its direct children along, not the grandchildren.
    ToggleNodeState(tree, node(tree, 1));
    // Toggling a root checks the root and its direct children; A1, a grandchild, stays unchecked.
    EXPECT_EQ(shape(tree), QStringLiteral("Head(1)[2]{A(2)[2]{A1(3)[1]} B(4)[2]} Second(5)[1]"));
    // A child toggles alone; a click on the check box does the same.
    EXPECT_TRUE(tree.setData(node(tree, 4), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(tree.state(node(tree, 4)), 1);
    EXPECT_EQ(node(tree, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    ToggleNodeState(tree, node(tree, 3));

    // From the selected node: nothing below the last root is checked.
    tree.setSelectedNode(node(tree, 5));
    QString checked = QStringLiteral("5");
    // The caller seeds the text. Only checked nodes below the start are appended, each after a
    // comma, and the start node itself is never appended.
    CollectTreeDepts(tree, tree.selectedNode(), checked);
    EXPECT_EQ(checked, QStringLiteral("5"));
    // From the first root, selected: its subtree, depth first.
    tree.setSelectedNode(node(tree, 1));
    checked = QStringLiteral("1");
    CollectTreeDepts(tree, node(tree, 1), checked);
    // A1 was checked by the toggle above and B was unchecked, so from Head the result is 2 then 3.
    EXPECT_EQ(checked, QStringLiteral("1,2,3"));
    // A start that is not the selected node also covers its following siblings.
    tree.setSelectedNode(node(tree, 5));
    ToggleNodeState(tree, node(tree, 5));
    checked = QStringLiteral("0");
    CollectTreeDepts(tree, node(tree, 1), checked);
    // Starting away from the selected node, the walk goes on into Head's following siblings, so
    // Second (5), checked just above, is appended after Head's subtree.
    EXPECT_EQ(checked, QStringLiteral("0,2,3,5"));

    // States 3 and 4: one choice among siblings.
    for (int id : {2, 4})
        tree.setState(node(tree, id), 3);
    // After both toggles the last-toggled sibling holds state 4 and the other is back at 3.
    ToggleNodeState(tree, node(tree, 2));
    ToggleNodeState(tree, node(tree, 4));
    EXPECT_EQ(tree.state(node(tree, 2)), 3);
    EXPECT_EQ(tree.state(node(tree, 4)), 4);
    ToggleNodeState(tree, QModelIndex()); // no node: nothing
}

// The suite runs on both SQLite and PostgreSQL; each test's SetUp decides through
// PALVENORA_REQUIRE_BACKEND before using a backend.
INSTANTIATE_TEST_SUITE_P(Backends, DeptTreeTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
