#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace platform::report {

// All geometry of a template and of a prepared report is in millimetres from the paper's
// top-left corner (objects: from their band's top-left corner inside the margins).

enum class Paper { Letter, A4 };
enum class Orientation { Portrait, Landscape };

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;
};

struct PageSetup {
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    QSizeF paperSize() const;    // after the orientation
    double printableWidth() const;
};

enum class BandKind { ReportTitle, PageHeader, GroupHeader, MasterData, GroupFooter, PageFooter, ReportSummary };

struct FontSpec {
    FontSpec() = default;
    FontSpec(QString family_, double pointSize_, bool bold_ = false, bool italic_ = false, bool underline_ = false,
             QColor color_ = Qt::black)
        : family(std::move(family_)), pointSize(pointSize_), bold(bold_), italic(italic_), underline(underline_), color(color_)
    {
    }

    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Frame lines drawn on the sides of an object.
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;

    bool any() const { return left || top || right || bottom; }
    static Frame all(double width = 0.2) { return {true, true, true, true, width}; }
};

// A text object. Its text may hold expressions in brackets: "[Ucode]", "Total [SUM(Worktime)]".
struct TextObject {
    QString name;
    QRectF rect;
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    Frame frame;
    QColor background;     // invalid: none
    bool wordWrap = false;
    int decimals = -1;     // numbers with this many decimals; -1: as they are
    bool checkMark = false; // Booleans as "√" or blank
    bool visible = true;
};

struct Band {
    Band() = default;
    Band(BandKind kind_, QString name_, double height_, QString groupField_ = {}, bool repeatOnNewPage_ = false,
         bool startNewPage_ = false, bool stretch_ = false, bool visible_ = true)
        : kind(kind_), name(std::move(name_)), height(height_), groupField(std::move(groupField_)),
          repeatOnNewPage(repeatOnNewPage_), startNewPage(startNewPage_), stretch(stretch_), visible(visible_)
    {
    }

    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 5;
    QString groupField;            // group header and footer: a new group starts where it changes
    bool repeatOnNewPage = false;  // group header: printed again on a page that continues its group
    bool startNewPage = false;     // group header: every group after the first begins a page
    bool stretch = false;          // grows to hold word-wrapped objects
    bool visible = true;
    std::vector<TextObject> objects;
};

struct ReportTemplate {
    QString name;
    PageSetup page;
    std::vector<Band> bands;

    // The first object of that name in any band; nullptr when there is none.
    TextObject *findObject(const QString &objectName);
    const TextObject *findObject(const QString &objectName) const;
    const Band *firstBand(BandKind kind) const;
};

// Names used in the file format and in messages.
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind &kind);

// Text left and right of an object's frame: where its text starts and wraps.
constexpr double kTextInset = 0.6;

} // namespace platform::report
