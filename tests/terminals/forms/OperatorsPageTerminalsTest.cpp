// The operators page with the program's list of every terminal: the operator sees each terminal's
// caption with its check mark, never the list model's numbered columns.

#include "core/forms/OperatorsPage.h"
#include "core/language/LanguageTexts.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "terminals/list/AllTerminalsChecklist.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

TEST(OperatorsPageTerminals, TheListShowsCaptionsWithCheckMarksUnderNoNumberedHeader)
{
    // Sets the current language to the empty name, so this page does not inherit a language left
    // by an earlier test.
    core::setCurrentLanguage(QString());
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
    // Two terminals go straight into FingerClient. The captions checked below are built as
    // number[name], so ClientNumber 3 with ClientName Gate gives 3[Gate].
    for (const char *sql : {"insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress) "
                            "values (3, '3', 'Gate', 1, '10.0.0.3')",
                            "insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress) "
                            "values (7, '7', 'Back', 1, '10.0.0.7')"}) {
        QSqlQuery q(schema.db());
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql;
    }
    testsupport::ScriptedOperatorUi ui;
    // The page builds its terminal list through this factory. It is reset to null at the end so
    // that later tests in the same process do not get the all-terminals list.
    core::setTerminalChecklistFactory([] { return std::make_unique<terminals::AllTerminalsChecklist>(); });

    core::TOperatorsPage page;
    page.resize(1000, 600);
    page.show();
    page.load(schema.db(), QStringLiteral("407316"));
    const QTreeView *list = page.cxListView2;
    const QAbstractItemModel *model = list->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 2);

    // Collect every column the view leaves visible. Only column 0, the caption, may remain.
    QList<int> shownColumns;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!list->isColumnHidden(column))
            shownColumns << column;
    EXPECT_EQ(shownColumns, QList<int>{0});
    // A hidden header passes as it is. A shown header must give each visible column a title that
    // is neither empty nor a bare integer such as "0".
    if (!list->isHeaderHidden()) {
        for (int column : shownColumns) {
            const QString header = model->headerData(column, Qt::Horizontal).toString();
            bool number = false;
            header.toInt(&number);
            EXPECT_FALSE(header.isEmpty() || number) << "column " << column << " is headed \"" << header.toStdString() << '"';
        }
    }
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("3[Gate]"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("7[Back]"));
    // Only the first row's check-state role is checked. An invalid variant would mean the model
    // offers no check box at all.
    EXPECT_TRUE(model->index(0, 0).data(Qt::CheckStateRole).isValid()) << "each terminal has its check mark";
    core::setTerminalChecklistFactory(nullptr);
}

} // namespace
