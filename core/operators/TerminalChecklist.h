#pragma once

#include <QAbstractItemModel>
#include <QSqlDatabase>
#include <functional>
#include <memory>

namespace core {

// The operators page's list of every registered terminal with check marks (cxListView2). The
// terminals part provides it; without one the page shows no terminals.
class TerminalChecklist {
public:
    virtual ~TerminalChecklist() = default;
    virtual QAbstractItemModel *model() = 0;
    virtual void fillAll(const QSqlDatabase &db) = 0;
    virtual int rowCount() const = 0;
    virtual int clientNumber(int row) const = 0;
    virtual bool isChecked(int row) const = 0;
    virtual void setChecked(int row, bool checked) = 0;
};

using TerminalChecklistFactory = std::function<std::unique_ptr<TerminalChecklist>()>;
void setTerminalChecklistFactory(TerminalChecklistFactory factory);
std::unique_ptr<TerminalChecklist> makeTerminalChecklist(); // nullptr without a factory

} // namespace core
