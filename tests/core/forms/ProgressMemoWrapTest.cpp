// The progress window's memo, shared by every long command, shows each line whole: a long one
// (a refusal with its mend at the end, in Chinese without spaces or as a long path) wraps within
// the window instead of running off its right edge.

#include "core/forms/FrmProcess.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using core::TFrmProcess;

TEST(ProgressMemoWrap, ALongLineWrapsWithinTheWindow)
{
    const struct {
        const char *what;
        QString line;
    } cases[] = {
        {"Chinese without spaces",
         QStringLiteral(
             "没有写入备份：其他用户可以写入文件夹（权限 0777，所有者：root (0)），他们可以替换或读取那里的备份。")
             .repeated(4)},
        {"a long path", QStringLiteral("/srv/attendance/") + QStringLiteral("folder").repeated(60)},
    };
    TFrmProcess window;
    window.beginOperation(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window.Memo1->clear();
        window.Memo1->appendPlainText(c.line);
        // The layout is made when the memo is laid out and painted.
        window.Memo1->viewport()->repaint();
        const int width = window.Memo1->viewport()->width();
        ASSERT_GT(width, 0);
        const QTextBlock block = window.Memo1->document()->firstBlock();
        ASSERT_EQ(block.text(), c.line);
        const QTextLayout *layout = block.layout();
        ASSERT_NE(layout, nullptr);
        EXPECT_GE(layout->lineCount(), 2) << "the line is wrapped";
        for (int i = 0; i < layout->lineCount(); ++i)
            EXPECT_LE(layout->lineAt(i).naturalTextWidth(), width) << "line " << i << " fits the window";
        EXPECT_EQ(window.Memo1->horizontalScrollBar()->maximum(), 0) << "nothing lies beyond the right edge";
    }
    window.endOperation();
}

} // namespace
