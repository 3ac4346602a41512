/*
 * Widens header sections so that their captions, and optionally the cell values, fit, and never
 * makes a section narrower. The keep variants fit once now and then tie model signals, and for
 * views a font-change filter, to a deferred fit. fitLaterOnce merges each burst of requests into
 * one fit after the event loop turn. The header or the view is the context of every connection, so
 * the refits stop with it.
 */
#include "core/forms/HeaderFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace core {

namespace {

// Only table and tree views have a column header here; any other view gets null, and the fit does
// nothing.
QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

// Runs `fit` once after the event loop turn, however often it is asked for meanwhile: the view
// takes the new captions, columns and rows (and the widths the program sets with them) first.
std::function<void()> fitLaterOnce(QObject *context, std::function<void()> fit)
{
    // The requesting function and its queued timer share this flag, and so do all copies of the
    // returned function.
    auto pending = std::make_shared<bool>(false);
    return [context, pending, fit = std::move(fit)] {
        // exchange returns the old value: the first request sets the flag and queues the fit, and
        // any later request before the timer fires finds it already set and returns.
        if (std::exchange(*pending, true))
            return;
        // The context ties the timer to the object, so the fit is dropped if the object is
        // destroyed first.
        QTimer::singleShot(0, context, [pending, fit] {
            *pending = false;
            fit();
        });
    };
}

// Asks for a fit when the view's font changes.
class FontWatch : public QObject {
public:
    FontWatch(QObject *parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            m_changed();
        // The event always passes on to the view.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

void fitSectionsToCaptions(QHeaderView *header)
{
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const int hint = header->sectionSizeHint(section);
        // The section only grows: a width of 60 with a hint of 85 becomes 85, and a width of 120
        // stays at 120.
        if (header->sectionSize(section) < hint)
            header->resizeSection(section, hint);
    }
}

void keepSectionsFitToCaptions(QHeaderView *header)
{
    fitSectionsToCaptions(header);
    const auto fitLater = fitLaterOnce(header, [header] { fitSectionsToCaptions(header); });
    // Only the model the header has at this moment is watched.
    QAbstractItemModel *model = header->model();
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, header, fitLater);
    QObject::connect(model, &QAbstractItemModel::modelReset, header, fitLater);
}

void fitColumnsToContents(QAbstractItemView *view)
{
    QHeaderView *header = columnHeader(view);
    if (!header)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        // The need is the larger of the caption and the widest shown value: a caption hint of 70
        // and values needing 110 give 110.
        const int need = std::max(header->sectionSizeHint(section), view->sizeHintForColumn(section));
        if (header->sectionSize(section) < need)
            header->resizeSection(section, need);
    }
}

void keepColumnsFitToContents(QAbstractItemView *view)
{
    fitColumnsToContents(view);
    const auto fitLater = fitLaterOnce(view, [view] { fitColumnsToContents(view); });
    QAbstractItemModel *model = view->model();
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, fitLater);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, fitLater);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fitLater);
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, fitLater);
    // The filter is a child of the view, so it is deleted along with the view.
    view->installEventFilter(new FontWatch(view, fitLater));
}

} // namespace core
