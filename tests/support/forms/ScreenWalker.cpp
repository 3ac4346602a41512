/*
 * Walks a window's visible widget tree and fills a ScreenReading with what a person reads and the
 * room each text has. readWindow adds the window's title, hands the window and then each visible
 * child that is not a window of its own to Walker::widget, and closes with finish. widget picks
 * the handling by the widget's type: captions, tabs, headers, combo items and cells become texts,
 * and their widths, measured with the widget's font and style, go into the room, column or value
 * lists. Input fields and buddy labels are gathered during the walk and written out only in
 * finish, so a label met after its field still counts as the field's buddy.
 */
#include "support/forms/ScreenWalker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace testsupport::screen {

namespace {

// Header sections and tabs get some slack for their own margins.
constexpr int kButtonPadding = 6;
// The rows of a grid whose values are measured: the first ones, as the grid shows them.
constexpr int kSampleRows = 100;
// A line edit's own blank on either side of its text (Qt's QLineEdit keeps two pixels).
constexpr int kLineEditMargin = 2;

// "&&" is parked as 0x1 while the single "&"s go, so "Save && &Exit" becomes "Save & Exit".
QString plain(QString text)
{
    // A mnemonic's "&" is not drawn ("&&" is one "&").
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The widest line of a multi-line text, in the widget's own font.
int textWidth(const QWidget *w, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Any ancestor with a true "dataItems" property marks the widget's items as data, and their texts
// are then not read.
bool isDataWidget(const QWidget *w)
{
    // The file dialog's folder list holds the folders of this computer.
    if (w->objectName() == QLatin1String("lookInCombo"))
        return true;
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->property("dataItems").toBool())
            return true;
    return false;
}

// The data a widget shows among its own words (an operator's name in a caption, a shift's name as
// a header), as the widget or a parent marks them in the property dataTexts.
QStringList dataTextsOf(const QWidget *w)
{
    // Gathered from the widget and every ancestor; a widget without the property adds nothing.
    QStringList data;
    for (const QWidget *p = w; p; p = p->parentWidget())
        data << p->property("dataTexts").toStringList();
    return data;
}

// A field inside another control (a combo's or spin box's own line edit, a view's editor).
bool isInnerField(const QWidget *w)
{
    // The search starts at the parent, so a combo or spin box is never an inner field of itself.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

class Walker {
public:
    // Holds a reference to the reading, which must outlive the walker.
    Walker(ScreenReading &reading) : r(reading) {}

    // Blank texts are left out of both lists.
    void add(const QWidget *w, TextKind kind, const QString &text)
    {
        if (!text.trimmed().isEmpty())
            r.texts.push_back({widgetName(w), kind, text, dataTextsOf(w)});
    }
    void room(const QWidget *w, const QString &text, int needed, int available)
    {
        if (!text.trimmed().isEmpty())
            r.textRooms.push_back({widgetName(w), text, needed, available});
    }

    void label(const QLabel *l)
    {
        // A rich-text label is read as the plain text of its HTML and returns here, so neither its
        // buddy nor its room is recorded.
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            QTextDocument doc;
            doc.setHtml(l->text());
            add(l, TextKind::Label, doc.toPlainText());
            return;
        }
        const QString text = plain(l->text());
        add(l, TextKind::Label, text);
        if (l->buddy())
            buddies.insert(l->buddy());
        // Room is measured only for an unwrapped label without a pixmap: its contents width less
        // the margin on both sides and a positive indent.
        if (!l->wordWrap() && l->pixmap().isNull())
            room(l, text, textWidth(l, text), l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent()));
    }

    void button(const QAbstractButton *b)
    {
        const QString text = plain(b->text());
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b)) {
            const bool check = qobject_cast<const QCheckBox *>(b);
            add(b, check ? TextKind::CheckBox : TextKind::RadioButton, text);
            const QStyle *s = b->style();
            // The indicator and its spacing come before the text, e.g. 13 + 4 pixels and an
            // 80-pixel text need 97 pixels of the button's width.
            const int indicator = check ? s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                                            + s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b)
                                        : s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b)
                                            + s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
            room(b, text, indicator + textWidth(b, text), b->width());
        } else {
            add(b, TextKind::Button, text);
            if (const auto *tool = qobject_cast<const QToolButton *>(b)) {
                // A tool button knows its room (a ribbon button wraps its caption on two lines).
                if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
                    room(b, text, tool->sizeHint().width(), b->width());
                return;
            }
            // An icon takes its width plus 4 pixels.
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            room(b, text, textWidth(b, text) + icon + kButtonPadding, b->width());
        }
    }

    void tabs(const QTabBar *bar)
    {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QString text = plain(bar->tabText(i));
            add(bar, TextKind::Tab, text);
            // A visible tab's text against its tab's width less the padding.
            room(bar, text, textWidth(bar, text), bar->tabRect(i).width() - kButtonPadding);
        }
    }

    void header(const QHeaderView *h)
    {
        const QAbstractItemModel *model = h->model();
        if (!model)
            return;
        const int count = h->orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
        // A vertical header holds row numbers and is skipped.
        if (h->orientation() == Qt::Vertical)
            return; // row numbers
        for (int i = 0; i < count; ++i) {
            // Hidden and zero-width sections are not shown and are skipped.
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
                continue;
            const QString text = model->headerData(i, h->orientation(), Qt::DisplayRole).toString();
            add(h, TextKind::Header, text);
            if (!text.trimmed().isEmpty())
                r.columns.push_back({widgetName(h), text, headerNeed(h, i, text), h->sectionSize(i)});
        }
    }

    // What a header section needs for its text, as the header itself works it out.
    static int headerNeed(const QHeaderView *h, int section, const QString &text)
    {
        // The option is built as a header paints its section: the section's own font and icon from
        // the model (a QIcon or a pixmap), and with sort indicators shown, room for the arrow on
        // every section.
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.section = section;
        opt.orientation = h->orientation();
        opt.text = text;
        const QVariant font = h->model()->headerData(section, h->orientation(), Qt::FontRole);
        if (font.canConvert<QFont>())
            opt.fontMetrics = QFontMetrics(qvariant_cast<QFont>(font));
        const QVariant icon = h->model()->headerData(section, h->orientation(), Qt::DecorationRole);
        opt.icon = qvariant_cast<QIcon>(icon);
        if (opt.icon.isNull())
            opt.icon = QIcon(qvariant_cast<QPixmap>(icon));
        if (h->isSortIndicatorShown())
            opt.sortIndicator = QStyleOptionHeader::SortDown;
        return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
    }

    // The values of a grid's first rows against their columns: per column the widest value that
    // does not fit.
    void columnValues(const QAbstractItemView *view)
    {
        const auto *table = qobject_cast<const QTableView *>(view);
        const auto *tree = qobject_cast<const QTreeView *>(view);
        const QHeaderView *h = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
        const QAbstractItemModel *model = view->model();
        // Only table and tree views are measured, and a tree with a hidden header is left out.
        if (!h || !model || (tree && h->isHidden()))
            return;
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.state &= ~QStyle::State_HasFocus;
        opt.font = view->font();
        opt.fontMetrics = view->fontMetrics();
        opt.widget = view;
        const int extent = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        // The view's icon size when set, else the style's small icon size.
        opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(extent, extent);
        // At most the first kSampleRows model rows; hidden ones count toward the limit but are
        // skipped.
        const int rows = std::min(model->rowCount(), kSampleRows);
        // A table's grid line takes one pixel of each section.
        const int gridLine = table && table->showGrid() ? 1 : 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (h->isSectionHidden(column) || h->sectionSize(column) == 0)
                continue;
            const int available = h->sectionSize(column) - gridLine;
            QString widest;
            int widestNeed = 0;
            for (int row = 0; row < rows; ++row) {
                if ((table && table->isRowHidden(row)) || (tree && tree->isRowHidden(row, QModelIndex())))
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.trimmed().isEmpty())
                    continue;
                // The need is the delegate's size hint; a tree's first shown column adds one
                // indentation when its root is decorated.
                int need = view->itemDelegateForIndex(index)->sizeHint(opt, index).width();
                if (tree && column == h->logicalIndex(0) && tree->rootIsDecorated())
                    need += tree->indentation();
                // Only values wider than their section are kept, and of those the widest.
                if (need > available && need > widestNeed) {
                    widest = text;
                    widestNeed = need;
                }
            }
            if (!widest.isEmpty()) {
                const QString header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
                r.columns.push_back(
                    {widgetName(view), QStringLiteral("%1 [%2]").arg(widest, header), widestNeed, available});
            }
        }
    }

    // The value a combo box or line edit shows against the room inside its frame.
    void fieldValue(const QWidget *w)
    {
        if (const auto *c = qobject_cast<const QComboBox *>(w)) {
            // An editable combo is measured through its line edit, under the combo's name.
            if (c->lineEdit()) {
                lineEditValue(c->lineEdit(), widgetName(c));
                return;
            }
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            // The edit field of a non-editable combo, less 2 pixels and an icon's width plus 4
            // when the current item has one.
            opt.editable = false;
            opt.frame = c->hasFrame();
            opt.currentText = c->currentText();
            const QRect edit = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            const int icon = c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4;
            if (!opt.currentText.trimmed().isEmpty())
                r.values.push_back({widgetName(c), opt.currentText, c->fontMetrics().horizontalAdvance(opt.currentText),
                                    edit.width() - 2 - icon});
        } else if (const auto *e = qobject_cast<const QLineEdit *>(w)) {
            lineEditValue(e, widgetName(e));
        }
    }

    void lineEditValue(const QLineEdit *e, const QString &name)
    {
        const QString text = e->displayText();
        if (text.trimmed().isEmpty())
            return;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->contentsRect();
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        // The style's contents rect less the text margins and kLineEditMargin on each side, e.g.
        // 100 pixels leave 96.
        const QRect contents =
            e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
        r.values.push_back(
            {name, text, e->fontMetrics().horizontalAdvance(text), contents.width() - 2 * kLineEditMargin});
    }

    void combo(const QComboBox *c)
    {
        // A data combo's shown value is still measured; only its item texts are skipped.
        field(c);
        if (isDataWidget(c))
            return;
        for (int i = 0; i < c->count(); ++i)
            add(c, TextKind::ComboItem, c->itemText(i));
        if (c->lineEdit())
            add(c, TextKind::Placeholder, c->lineEdit()->placeholderText());
    }

    void treeItems(const QTreeWidget *tree)
    {
        if (isDataWidget(tree))
            return;
        // A std::function so the lambda can call itself; every column of every item at every depth
        // is read.
        std::function<void(const QTreeWidgetItem *)> walk = [&](const QTreeWidgetItem *item) {
            for (int c = 0; c < item->columnCount(); ++c)
                add(tree, TextKind::ListItem, item->text(c));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
    }

    void field(const QWidget *w)
    {
        // A combo's or spin box's own line edit is left out; its container is recorded as the
        // field.
        if (isInnerField(w))
            return;
        fields.push_back(w);
        fieldValue(w);
    }

    void widget(const QWidget *w)
    {
        // Every widget's tool tip is read, whatever its type.
        add(w, TextKind::ToolTip, w->toolTip());
        // One of these branches per widget; the group box, view, list, tree and table steps below
        // are separate, since a widget may be several at once, as a QTableWidget is a view and a
        // table.
        if (auto *l = qobject_cast<const QLabel *>(w))
            label(l);
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            button(b);
        else if (auto *bar = qobject_cast<const QTabBar *>(w))
            tabs(bar);
        else if (auto *h = qobject_cast<const QHeaderView *>(w))
            header(h);
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            combo(c);
        else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
            field(e);
            add(e, TextKind::Placeholder, e->placeholderText());
        } else if (qobject_cast<const QAbstractSpinBox *>(w))
            field(w);
        if (auto *g = qobject_cast<const QGroupBox *>(w)) {
            add(g, TextKind::GroupBox, plain(g->title()));
            r.boxes.push_back({widgetName(g), g->size(), g->minimumSizeHint()});
        }
        // A header view is itself an item view but is handled by header, so it is left out here.
        if (auto *view = qobject_cast<const QAbstractItemView *>(w); view && !qobject_cast<const QHeaderView *>(w)) {
            r.boxes.push_back({widgetName(view), view->size(), view->minimumSizeHint()});
            columnValues(view);
        }
        if (auto *list = qobject_cast<const QListWidget *>(w); list && !isDataWidget(list))
            for (int i = 0; i < list->count(); ++i)
                add(list, TextKind::ListItem, list->item(i)->text());
        if (auto *tree = qobject_cast<const QTreeWidget *>(w))
            treeItems(tree);
        if (auto *table = qobject_cast<const QTableWidget *>(w))
            tableItems(table);
    }

    // The cells of the program's own grids (a day grid's day names), as far as the grid shows rows.
    void tableItems(const QTableWidget *table)
    {
        if (isDataWidget(table))
            return;
        for (int row = 0; row < std::min(table->rowCount(), kSampleRows); ++row) {
            if (table->isRowHidden(row))
                continue;
            for (int column = 0; column < table->columnCount(); ++column)
                if (const QTableWidgetItem *item = table->item(row, column); item && !table->isColumnHidden(column))
                    add(table, TextKind::ListItem, item->text());
        }
    }

    void finish()
    {
        // Run after the walk, when every buddy label has been seen; the field's height is kept
        // against its font's line height.
        for (const QWidget *f : fields)
            r.fields.push_back(
                {widgetName(f), f->accessibleName(), buddies.contains(f), f->height(), f->fontMetrics().height()});
    }

private:
    ScreenReading &r;
    // Fields named by a label as its buddy.
    QSet<const QWidget *> buddies;
    // The outer input fields in the order the walk met them.
    std::vector<const QWidget *> fields;
};

} // namespace

// An unnamed widget takes its nearest named ancestor's name and its class, e.g.
// "settingsPage/QLineEdit", so several unnamed widgets may share one name.
QString widgetName(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p->objectName() + QLatin1Char('/') + QLatin1String(widget->metaObject()->className());
    return QLatin1String(widget->metaObject()->className());
}

ScreenReading readWindow(QWidget *window, const QString &form)
{
    ScreenReading reading;
    reading.form = form;
    reading.windowSize = window->size(); // the frame is the window manager's
    Walker walker(reading);
    walker.add(window, TextKind::Title, window->windowTitle());
    walker.widget(window);
    // All descendants; isVisibleTo skips those hidden within the window, such as a page not shown,
    // and separate windows such as dialogs are skipped.
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        walker.widget(w);
    }
    walker.finish();
    return reading;
}

} // namespace testsupport::screen
