/*
 * Edits a report template in a dialog: a tree of the page, its bands and their text objects on the
 * left, a property table for the selected node below the tree, and a scaled preview of the first
 * pages on the right. The selection is the pair m_band/m_object, where -1 stands for the page or
 * for a band itself, and propertiesOf turns it into text getters and setters bound to m_tmpl. Each
 * edit marks the template modified, rebuilds the tree and table and lays the preview out again,
 * and save writes m_tmpl to m_path. m_filling stops the widgets' own signals from acting while the
 * code refills them.
 */
#include "attendance/forms/report/FrmReportDesigner.h"

#include "attendance/forms/report/ReportPagesView.h"
#include "attendance/reports/ReportMessages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateFile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace attendance {

using namespace platform::report;

namespace {

// refreshPreview keeps at most this many laid-out pages.
constexpr int kPreviewPages = 3;

// Up to 10 significant digits with no trailing zeros, so 12.5 shows as "12.5" and 8 shows as "8".
QString number(double v) { return QString::number(v, 'g', 10); }

// Parses trimmed text and accepts it only within [min, max]; out is written only on success. For
// example, " 12.5 " with 0..100 gives 12.5, while "150" or "abc" returns false.
bool toNumber(const QString &text, double &out, double min, double max)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

// An invalid colour, meaning none, shows as an empty cell. With allowNone, toColor reads an empty
// cell back as an invalid colour.
QString colorText(const QColor &c) { return c.isValid() ? c.name() : QString(); }

bool toColor(const QString &text, QColor &out, bool allowNone)
{
    if (text.trimmed().isEmpty() && allowNone) {
        out = QColor();
        return true;
    }
    // QColor::fromString accepts colour names and #rrggbb forms. Anything it cannot parse is
    // rejected.
    const QColor c = QColor::fromString(text.trimmed());
    if (!c.isValid())
        return false;
    out = c;
    return true;
}

// Matches the trimmed text against the names regardless of case, so "LANDSCAPE" selects
// Orientation::Landscape. Text that matches no name returns false and leaves out as it was.
template <class E>
bool toChoice(const QString &text, E &out, std::initializer_list<std::pair<const char *, E>> names)
{
    for (const auto &[n, v] : names)
        if (text.trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            out = v;
            return true;
        }
    return false;
}

// The band's caption in the current language, falling back to the built-in text when the language
// file has no entry.
QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return core::GetLangText("TFrmReportDesigner", "BandReportTitle", "报表标题");
    case BandKind::PageHeader: return core::GetLangText("TFrmReportDesigner", "BandPageHeader", "页眉");
    case BandKind::GroupHeader: return core::GetLangText("TFrmReportDesigner", "BandGroupHeader", "分组页眉");
    case BandKind::MasterData: return core::GetLangText("TFrmReportDesigner", "BandMasterData", "主数据");
    case BandKind::GroupFooter: return core::GetLangText("TFrmReportDesigner", "BandGroupFooter", "分组页脚");
    case BandKind::PageFooter: return core::GetLangText("TFrmReportDesigner", "BandPageFooter", "页脚");
    case BandKind::ReportSummary: return core::GetLangText("TFrmReportDesigner", "BandReportSummary", "报表合计");
    }
    return QString();
}

// The order of C_BandKind's items: the combo's current index is an index into this array.
constexpr BandKind kBandKinds[] = {BandKind::ReportTitle, BandKind::PageHeader, BandKind::GroupHeader, BandKind::MasterData,
                                   BandKind::GroupFooter, BandKind::PageFooter, BandKind::ReportSummary};

} // namespace

// One row of the property table: its key, caption, and how to read and write it as text.
// A flag property shows a check box.
struct TFrmReportDesigner::Property {
    // The stable name by which setPropertyValue and propertyValue find the property; the caption
    // is only shown.
    QString key;
    QString caption;
    std::function<QString()> get;
    // Returns false when the text is rejected, and setPropertyValue then shows the table again.
    std::function<bool(const QString &)> set;
    // A flag property is read and written as "1" or "0".
    bool flag = false;
};

TFrmReportDesigner::TFrmReportDesigner(QString path, ReportTemplate tmpl, QWidget *parent)
    : QDialog(parent), m_path(std::move(path)), m_tmpl(std::move(tmpl))
{
    setObjectName(QStringLiteral("TFrmReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(1100, 720);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const auto button = [this](const char *name, const char *caption) { return core::barButton(name, caption, this); };
    // Filled before TranslateForm runs; with no object name, the captions from bandCaption are
    // kept as they are.
    C_BandKind = new QComboBox(this); // unnamed: its items are the band captions below
    for (BandKind kind : kBandKinds)
        C_BandKind->addItem(bandCaption(kind));
    S_AddBand = button("S_AddBand", "添加区域");
    S_AddObject = button("S_AddObject", "添加文本");
    S_Delete = button("S_Delete", "删除");
    S_Save = button("S_Save", "保存");
    S_Close = button("S_Close", "关闭");
    for (QWidget *w : std::initializer_list<QWidget *>{C_BandKind, S_AddBand, S_AddObject, S_Delete})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(S_Save);
    bar->addWidget(S_Close);
    layout->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, split);
    tvObjects = new QTreeWidget(left);
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderHidden(true);
    grdProperties = new QTableWidget(0, 2, left);
    grdProperties->setObjectName(QStringLiteral("grdProperties"));
    grdProperties->horizontalHeader()->setVisible(false);
    grdProperties->horizontalHeader()->setStretchLastSection(true);
    grdProperties->verticalHeader()->setVisible(false);
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    L_Error = new QLabel(right);
    L_Error->setObjectName(QStringLiteral("L_Error"));
    L_Error->setProperty("Tag", 1);
    L_Error->setWordWrap(true);
    L_Error->setStyleSheet(QStringLiteral("color: #b00000"));
    auto *scroll = new QScrollArea(right);
    m_preview = new ReportPagesView;
    m_preview->setZoom(0.75);
    scroll->setWidget(m_preview);
    rightLayout->addWidget(L_Error);
    rightLayout->addWidget(scroll, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // Runs after every named widget exists, so their captions can be replaced from the language
    // file.
    core::TranslateForm(this);

    // Ignored while rebuildTree refills the tree. The item's UserRole and UserRole+1 hold the band
    // and object indexes that rebuildTree stored.
    connect(tvObjects, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item || m_filling)
            return;
        m_band = item->data(0, Qt::UserRole).toInt();
        m_object = item->data(0, Qt::UserRole + 1).toInt();
        showProperties();
    });
    connect(grdProperties, &QTableWidget::itemChanged, this, &TFrmReportDesigner::propertyEdited);
    // With no item selected, the combo's index is -1, and std::max turns it into the first band
    // kind.
    connect(S_AddBand, &QPushButton::clicked, this, [this] { addBand(kBandKinds[std::max(0, C_BandKind->currentIndex())]); });
    connect(S_AddObject, &QPushButton::clicked, this, &TFrmReportDesigner::addObject);
    connect(S_Delete, &QPushButton::clicked, this, &TFrmReportDesigner::deleteSelected);
    connect(S_Save, &QPushButton::clicked, this, &TFrmReportDesigner::save);
    connect(S_Close, &QPushButton::clicked, this, &QDialog::reject);

    // Builds the tree and property table for the starting selection, then the first preview.
    rebuildTree();
    refreshPreview();
}

TFrmReportDesigner::~TFrmReportDesigner() = default;

// The source is kept only as a pointer and read again on every later refreshPreview, so it must
// stay alive while the dialog can still lay out.
void TFrmReportDesigner::setPreviewData(const ReportDataSource *data, ValueCallback values)
{
    m_data = data;
    m_values = std::move(values);
    refreshPreview();
}

// Three cases: band < 0 gives the page setup, object < 0 gives the band itself, and otherwise the
// object. The getters and setters hold pointers and references into m_tmpl, so the vector is built
// again for every use and never kept across a change to the bands or objects.
std::vector<TFrmReportDesigner::Property> TFrmReportDesigner::propertiesOf(int band, int object)
{
    using core::GetLangText;
    std::vector<Property> p;
    // The value is "1" only for exactly "1"; any other text clears the flag.
    const auto flagProperty = [](QString key, QString caption, bool *target) {
        return Property{std::move(key), std::move(caption), [target] { return *target ? QStringLiteral("1") : QStringLiteral("0"); },
                        [target](const QString &v) {
                            *target = v == QLatin1String("1");
                            return true;
                        },
                        true};
    };
    const auto numberProperty = [](QString key, QString caption, double *target, double min, double max) {
        return Property{std::move(key), std::move(caption), [target] { return number(*target); },
                        [target, min, max](const QString &v) { return toNumber(v, *target, min, max); }};
    };
    if (band < 0) {
        PageSetup &page = m_tmpl.page;
        p.push_back({QStringLiteral("Paper"), GetLangText("TFrmReportDesigner", "PropPaper", "纸张 (A4/Letter)"),
                     [&page] { return page.paper == Paper::Letter ? QStringLiteral("Letter") : QStringLiteral("A4"); },
                     [&page](const QString &v) { return toChoice(v, page.paper, {{"A4", Paper::A4}, {"Letter", Paper::Letter}}); }});
        p.push_back({QStringLiteral("Orientation"), GetLangText("TFrmReportDesigner", "PropOrientation", "方向 (portrait/landscape)"),
                     [&page] { return page.orientation == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"); },
                     [&page](const QString &v) {
                         return toChoice(v, page.orientation, {{"portrait", Orientation::Portrait}, {"landscape", Orientation::Landscape}});
                     }});
        p.push_back(numberProperty(QStringLiteral("MarginLeft"), GetLangText("TFrmReportDesigner", "PropMarginLeft", "左边距 (mm)"), &page.margins.left, 0, 100));
        p.push_back(numberProperty(QStringLiteral("MarginTop"), GetLangText("TFrmReportDesigner", "PropMarginTop", "上边距 (mm)"), &page.margins.top, 0, 100));
        p.push_back(numberProperty(QStringLiteral("MarginRight"), GetLangText("TFrmReportDesigner", "PropMarginRight", "右边距 (mm)"), &page.margins.right, 0, 100));
        p.push_back(numberProperty(QStringLiteral("MarginBottom"), GetLangText("TFrmReportDesigner", "PropMarginBottom", "下边距 (mm)"), &page.margins.bottom, 0, 100));
        return p;
    }
    Band &b = m_tmpl.bands[std::size_t(band)];
    if (object < 0) {
        p.push_back({QStringLiteral("Name"), GetLangText("TFrmReportDesigner", "PropName", "名称"), [&b] { return b.name; },
                     [&b](const QString &v) { b.name = v.trimmed(); return true; }});
        p.push_back(numberProperty(QStringLiteral("Height"), GetLangText("TFrmReportDesigner", "PropHeight", "高度 (mm)"), &b.height, 0, 300));
        p.push_back({QStringLiteral("GroupField"), GetLangText("TFrmReportDesigner", "PropGroupField", "分组字段"), [&b] { return b.groupField; },
                     [&b](const QString &v) { b.groupField = v.trimmed(); return true; }});
        p.push_back(flagProperty(QStringLiteral("RepeatOnNewPage"), GetLangText("TFrmReportDesigner", "PropRepeat", "每页重复"), &b.repeatOnNewPage));
        p.push_back(flagProperty(QStringLiteral("StartNewPage"), GetLangText("TFrmReportDesigner", "PropNewPage", "每组新起一页"), &b.startNewPage));
        p.push_back(flagProperty(QStringLiteral("Stretch"), GetLangText("TFrmReportDesigner", "PropStretch", "自动伸展"), &b.stretch));
        p.push_back(flagProperty(QStringLiteral("Visible"), GetLangText("TFrmReportDesigner", "PropVisible", "可见"), &b.visible));
        return p;
    }
    // object must be a valid index in this band, as select and rebuildTree keep it.
    TextObject &o = b.objects[std::size_t(object)];
    // part selects left, top, width or height (0 to 3). Position may run from -1000 to 1000 and
    // size from 0 to 1000. Moving the left or top edge keeps the width and height; for example,
    // Left "5" moves a 0,0,30,6 rect to 5,0,30,6.
    const auto rectProperty = [&o](QString key, QString caption, int part) {
        return Property{std::move(key), std::move(caption),
                        [&o, part] {
                            const double v[] = {o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height()};
                            return number(v[part]);
                        },
                        [&o, part](const QString &text) {
                            double v = 0;
                            if (!toNumber(text, v, part < 2 ? -1000 : 0, 1000))
                                return false;
                            QRectF r = o.rect;
                            if (part == 0) r.moveLeft(v);
                            if (part == 1) r.moveTop(v);
                            if (part == 2) r.setWidth(v);
                            if (part == 3) r.setHeight(v);
                            o.rect = r;
                            return true;
                        }};
    };
    p.push_back({QStringLiteral("Name"), GetLangText("TFrmReportDesigner", "PropName", "名称"), [&o] { return o.name; },
                 [&o](const QString &v) { o.name = v.trimmed(); return true; }});
    p.push_back({QStringLiteral("Text"), GetLangText("TFrmReportDesigner", "PropText", "文本"), [&o] { return o.text; },
                 [&o](const QString &v) { o.text = v; return true; }});
    p.push_back({QStringLiteral("FontName"), GetLangText("TFrmReportDesigner", "PropFontName", "字体"), [&o] { return o.font.family; },
                 [&o](const QString &v) { o.font.family = v.trimmed(); return !o.font.family.isEmpty(); }});
    p.push_back(numberProperty(QStringLiteral("FontSize"), GetLangText("TFrmReportDesigner", "PropFontSize", "字号"), &o.font.pointSize, 1, 200));
    p.push_back(flagProperty(QStringLiteral("Bold"), GetLangText("TFrmReportDesigner", "PropBold", "粗体"), &o.font.bold));
    p.push_back(flagProperty(QStringLiteral("Italic"), GetLangText("TFrmReportDesigner", "PropItalic", "斜体"), &o.font.italic));
    p.push_back(flagProperty(QStringLiteral("Underline"), GetLangText("TFrmReportDesigner", "PropUnderline", "下划线"), &o.font.underline));
    p.push_back({QStringLiteral("FontColor"), GetLangText("TFrmReportDesigner", "PropFontColor", "文字颜色"), [&o] { return colorText(o.font.color); },
                 [&o](const QString &v) { return toColor(v, o.font.color, false); }});
    p.push_back(rectProperty(QStringLiteral("Left"), GetLangText("TFrmReportDesigner", "PropLeft", "左 (mm)"), 0));
    p.push_back(rectProperty(QStringLiteral("Top"), GetLangText("TFrmReportDesigner", "PropTop", "上 (mm)"), 1));
    p.push_back(rectProperty(QStringLiteral("Width"), GetLangText("TFrmReportDesigner", "PropWidth", "宽 (mm)"), 2));
    p.push_back(rectProperty(QStringLiteral("Height"), GetLangText("TFrmReportDesigner", "PropHeight", "高度 (mm)"), 3));
    // Maps the enum's integer value to the word at that position in the list.
    p.push_back({QStringLiteral("Align"), GetLangText("TFrmReportDesigner", "PropAlign", "水平对齐 (left/center/right)"),
                 [&o] { return QStringList{"left", "center", "right"}[int(o.hAlign)]; },
                 [&o](const QString &v) { return toChoice(v, o.hAlign, {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}}); }});
    p.push_back({QStringLiteral("VAlign"), GetLangText("TFrmReportDesigner", "PropVAlign", "垂直对齐 (top/center/bottom)"),
                 [&o] { return QStringList{"top", "center", "bottom"}[int(o.vAlign)]; },
                 [&o](const QString &v) { return toChoice(v, o.vAlign, {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}}); }});
    // The getter lists the set sides in L, T, R, B order, so left plus bottom shows "LB". The
    // setter accepts only these letters and spaces, in any case and order: "bl" sets left and
    // bottom, an empty text clears every side, and "X" is rejected.
    p.push_back({QStringLiteral("Frame"), GetLangText("TFrmReportDesigner", "PropFrame", "边框 (LTRB)"),
                 [&o] {
                     return QString((o.frame.left ? "L" : "") + QString(o.frame.top ? "T" : "") + (o.frame.right ? "R" : "") + (o.frame.bottom ? "B" : ""));
                 },
                 [&o](const QString &v) {
                     for (const QChar c : v.toUpper())
                         if (!QStringLiteral("LTRB ").contains(c))
                             return false;
                     const QString u = v.toUpper();
                     o.frame.left = u.contains(QLatin1Char('L'));
                     o.frame.top = u.contains(QLatin1Char('T'));
                     o.frame.right = u.contains(QLatin1Char('R'));
                     o.frame.bottom = u.contains(QLatin1Char('B'));
                     return true;
                 }});
    p.push_back(numberProperty(QStringLiteral("FrameWidth"), GetLangText("TFrmReportDesigner", "PropFrameWidth", "边框宽度 (mm)"), &o.frame.width, 0, 5));
    p.push_back({QStringLiteral("Background"), GetLangText("TFrmReportDesigner", "PropBackground", "背景色"), [&o] { return colorText(o.background); },
                 [&o](const QString &v) { return toColor(v, o.background, true); }});
    p.push_back(flagProperty(QStringLiteral("WordWrap"), GetLangText("TFrmReportDesigner", "PropWordWrap", "自动换行"), &o.wordWrap));
    // Accepts only whole numbers from -1 to 10, so "2.5" and "11" are rejected.
    p.push_back({QStringLiteral("Decimals"), GetLangText("TFrmReportDesigner", "PropDecimals", "小数位数 (-1 不格式化)"),
                 [&o] { return QString::number(o.decimals); },
                 [&o](const QString &v) {
                     double d = 0;
                     if (!toNumber(v, d, -1, 10) || d != std::floor(d))
                         return false;
                     o.decimals = int(d);
                     return true;
                 }});
    p.push_back(flagProperty(QStringLiteral("CheckMark"), GetLangText("TFrmReportDesigner", "PropCheckMark", "逻辑值显示为√"), &o.checkMark));
    p.push_back(flagProperty(QStringLiteral("Visible"), GetLangText("TFrmReportDesigner", "PropVisible", "可见"), &o.visible));
    return p;
}

// The page node is the root and holds the bands, and each band holds its objects. If
// m_band/m_object no longer name a node, for example after a deletion, the page is selected and
// both fall back to -1.
void TFrmReportDesigner::rebuildTree()
{
    m_filling = true;
    tvObjects->clear();
    auto *page = new QTreeWidgetItem(tvObjects, {core::GetLangText("TFrmReportDesigner", "PageNode", "页面")});
    page->setData(0, Qt::UserRole, -1);
    page->setData(0, Qt::UserRole + 1, -1);
    QTreeWidgetItem *current = page;
    for (int b = 0; b < int(m_tmpl.bands.size()); ++b) {
        const Band &band = m_tmpl.bands[std::size_t(b)];
        auto *bandItem = new QTreeWidgetItem(page, {bandCaption(band.kind) + QStringLiteral(": ") + band.name});
        bandItem->setData(0, Qt::UserRole, b);
        bandItem->setData(0, Qt::UserRole + 1, -1);
        if (b == m_band && m_object < 0)
            current = bandItem;
        for (int o = 0; o < int(band.objects.size()); ++o) {
            const TextObject &object = band.objects[std::size_t(o)];
            // Shows only the first 40 characters of the text after the object's name.
            auto *item = new QTreeWidgetItem(bandItem, {object.name + QStringLiteral("  ") + object.text.left(40)});
            item->setData(0, Qt::UserRole, b);
            item->setData(0, Qt::UserRole + 1, o);
            if (b == m_band && o == m_object)
                current = item;
        }
    }
    tvObjects->expandAll();
    // setCurrentItem fires currentItemChanged here, but m_filling is still set, so the handler
    // does not run and the selection is taken from the chosen node below.
    tvObjects->setCurrentItem(current);
    m_band = current->data(0, Qt::UserRole).toInt();
    m_object = current->data(0, Qt::UserRole + 1).toInt();
    m_filling = false;
    showProperties();
}

// The caption cell stores each property's key and flag, because propertyEdited identifies the
// edited row by them rather than by its position.
void TFrmReportDesigner::showProperties()
{
    m_filling = true;
    const std::vector<Property> props = propertiesOf(m_band, m_object);
    grdProperties->setRowCount(int(props.size()));
    for (int i = 0; i < int(props.size()); ++i) {
        auto *caption = new QTableWidgetItem(props[std::size_t(i)].caption);
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setData(Qt::UserRole, props[std::size_t(i)].key);
        caption->setData(Qt::UserRole + 1, props[std::size_t(i)].flag);
        grdProperties->setItem(i, 0, caption);
        auto *value = new QTableWidgetItem;
        // A flag becomes a check box with no text. Other properties get an editable text cell
        // holding the getter's current value.
        if (props[std::size_t(i)].flag) {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            value->setCheckState(props[std::size_t(i)].get() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        } else {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            value->setText(props[std::size_t(i)].get());
        }
        grdProperties->setItem(i, 1, value);
    }
    m_filling = false;
}

void TFrmReportDesigner::propertyEdited(QTableWidgetItem *item)
{
    // Changes made while the table is being filled are ignored, as are changes to the caption
    // column.
    if (m_filling || item->column() != 1)
        return;
    const QTableWidgetItem *caption = grdProperties->item(item->row(), 0);
    const QString key = caption->data(Qt::UserRole).toString();
    const bool flag = caption->data(Qt::UserRole + 1).toBool();
    // A check box is turned back into the "1"/"0" text that the flag's setter expects.
    const QString value = flag ? (item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0")) : item->text();
    // Applied after the table has finished with the edited item: applying rebuilds the table.
    QMetaObject::invokeMethod(this, [this, key, value] { setPropertyValue(key, value); }, Qt::QueuedConnection);
}

// A band of -1 selects the page and forces the object to -1. An index beyond the bands, or beyond
// the band's objects, returns false and leaves the selection unchanged.
bool TFrmReportDesigner::select(int band, int object)
{
    if (band >= int(m_tmpl.bands.size()) || (band >= 0 && object >= int(m_tmpl.bands[std::size_t(band)].objects.size())))
        return false;
    m_band = band;
    m_object = band < 0 ? -1 : object;
    rebuildTree();
    return true;
}

// Only the properties of the current selection are searched. An unknown key leaves ok false and is
// handled like a rejected value.
bool TFrmReportDesigner::setPropertyValue(const QString &key, const QString &value)
{
    bool ok = false;
    for (const Property &p : propertiesOf(m_band, m_object))
        if (p.key == key) {
            ok = p.set(value);
            break;
        }
    if (ok) {
        m_modified = true;
        // The tree is rebuilt because a Name or Text change alters the node captions.
        rebuildTree();
        refreshPreview();
    } else {
        showProperties(); // the table shows the value that holds
    }
    return ok;
}

QString TFrmReportDesigner::propertyValue(const QString &key) const
{
    // propertiesOf is not const because its setters write to m_tmpl. Only the getter is called
    // here, so the template is not changed. An unknown key returns empty.
    for (const Property &p : const_cast<TFrmReportDesigner *>(this)->propertiesOf(m_band, m_object))
        if (p.key == key)
            return p.get();
    return QString();
}

void TFrmReportDesigner::addBand(BandKind kind)
{
    Band band;
    band.kind = kind;
    // The name is the kind's name followed by the band count after insertion; adding to a template
    // with three bands gives suffix 4.
    band.name = bandKindName(kind) + QString::number(m_tmpl.bands.size() + 1);
    band.height = 8;
    // Bands keep the order in which they print.
    auto at = m_tmpl.bands.begin();
    // Moves past every band whose kind value is not greater than the new kind, so the new band
    // goes in before the first band with a higher kind. That band is then selected.
    while (at != m_tmpl.bands.end() && int(at->kind) <= int(kind))
        ++at;
    const int index = int(at - m_tmpl.bands.begin());
    m_tmpl.bands.insert(at, band);
    m_band = index;
    m_object = -1;
    m_modified = true;
    rebuildTree();
    refreshPreview();
}

void TFrmReportDesigner::addObject()
{
    // The page node holds no objects.
    if (m_band < 0)
        return;
    Band &band = m_tmpl.bands[std::size_t(m_band)];
    // Takes the lowest free number across the whole template, not just this band. With Memo1 and
    // Memo2 present, the new object is Memo3.
    int n = 1;
    while (m_tmpl.findObject(QStringLiteral("Memo%1").arg(n)))
        ++n;
    TextObject o;
    o.name = QStringLiteral("Memo%1").arg(n);
    // A 30 mm wide rect whose height is the band's height limited to the 4 to 6 mm range: an 8 mm
    // band gives 6 and a 3 mm band gives 4.
    o.rect = QRectF(0, 0, 30, std::max(4.0, std::min(band.height, 6.0)));
    o.text = o.name;
    band.objects.push_back(o);
    m_object = int(band.objects.size()) - 1;
    m_modified = true;
    rebuildTree();
    refreshPreview();
}

void TFrmReportDesigner::deleteSelected()
{
    // The page node cannot be deleted.
    if (m_band < 0)
        return;
    // Deleting an object selects its band, and deleting a band removes its objects with it and
    // selects the page.
    if (m_object >= 0) {
        auto &objects = m_tmpl.bands[std::size_t(m_band)].objects;
        objects.erase(objects.begin() + m_object);
        m_object = -1;
    } else {
        m_tmpl.bands.erase(m_tmpl.bands.begin() + m_band);
        m_band = -1;
    }
    m_modified = true;
    rebuildTree();
    refreshPreview();
}

bool TFrmReportDesigner::save()
{
    TemplateError error;
    // On failure the error is shown and m_modified stays set.
    if (!saveTemplate(m_tmpl, m_path, error)) {
        core::ShowInfoBox(core::MsgCaption1, templateErrorText(error), 2);
        return false;
    }
    m_modified = false;
    return true;
}

// Empty after a successful layout, because refreshPreview clears the label.
QString TFrmReportDesigner::previewError() const
{
    return L_Error->text();
}

void TFrmReportDesigner::refreshPreview()
{
    LayoutRequest request;
    request.tmpl = &m_tmpl;
    request.data = m_data;
    request.values = m_values;
    int rowsSeen = 0;
    // The preview needs the first pages only: rows beyond them are not laid out.
    request.cancelled = [&rowsSeen] { return ++rowsSeen > 8; };
    LayoutResult result = layoutReport(request);
    if (result.error) {
        // Adds the template's path so that the message names the file.
        result.error.file = m_path;
        L_Error->setText(templateErrorText(result.error));
        L_Error->show();
        // After a failed layout the preview stays empty, and the reason is shown in L_Error.
        m_preview->setReport(nullptr);
        return;
    }
    L_Error->clear();
    L_Error->hide();
    if (result.report.pages.size() > std::size_t(kPreviewPages))
        result.report.pages.resize(kPreviewPages);
    m_preview->setReport(std::make_shared<PreparedReport>(std::move(result.report)));
}

// A template that cannot be loaded is reported and no dialog opens. prepare runs before the dialog
// is shown, for example to give it preview data through setPreviewData.
void editTemplateFile(const QString &path, QWidget *parent, const std::function<void(TFrmReportDesigner &)> &prepare)
{
    TemplateError error;
    std::optional<ReportTemplate> tmpl = loadTemplate(path, error);
    if (!tmpl) {
        core::ShowInfoBox(core::MsgCaption1, templateErrorText(error), 2);
        return;
    }
    TFrmReportDesigner designer(path, std::move(*tmpl), parent);
    if (prepare)
        prepare(designer);
    designer.exec();
}

} // namespace attendance
