/*
 * Draws prepared pages with a QPainter and writes them to PDF. paintPage scales millimetre items
 * by pxPerMm and draws fills first, then texts, then frame lines, so lines lie over both. writePdf
 * checks that the file can be opened, sets up a QPdfWriter at 1200 dpi on the report's paper, and
 * paints each page in turn, starting a new PDF page between pages. pageLayoutOf gives the paper
 * with zero margins, since item positions already include the margins.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/PdfWriterHeap.h"
#include "platform/report/ReportFonts.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <set>

namespace platform::report {

namespace {

// PDF device pixels per inch: pxPerMm becomes 1200/25.4, about 47.24.
constexpr int kPdfDpi = 1200;

int alignmentFlags(HAlign h, VAlign v)
{
    // Unknown values fall back to left and vertically centred.
    int flags = h == HAlign::Center ? Qt::AlignHCenter : h == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
    flags |= v == VAlign::Top ? Qt::AlignTop : v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return flags;
}

QRectF toDevice(const QRectF &mm, double s)
{
    return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s);
}

} // namespace

QPageLayout pageLayoutOf(const PageSetup &page)
{
    // Every paper other than Letter is A4.
    const QPageSize size(page.paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4);
    return QPageLayout(size, page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPage(QPainter &painter, const PreparedReport &report, int pageIndex, double pxPerMm)
{
    // An index outside the pages draws nothing.
    if (pageIndex < 0 || pageIndex >= int(report.pages.size()))
        return;
    const PreparedPage &page = report.pages[std::size_t(pageIndex)];
    // save/restore keep this function's font and pen changes from reaching the caller.
    painter.save();
    for (const PreparedRect &r : page.rects)
        painter.fillRect(toDevice(r.rect, pxPerMm), r.fill);

    // Point sizes are meant on paper: scale them to the pixels this painter draws.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // A preview at 4 px/mm on a 96 dpi device gives 4*25.4/96, about 1.058, so a 9 pt font becomes
    // about 9.5 pt; in the PDF the scale is 1.
    const double pointScale = pxPerMm * 25.4 / dpi;
    // Built once per page and indexed like report.fonts.
    std::vector<QFont> fonts;
    for (const FontSpec &spec : report.fonts) {
        QFont f = qtFont(spec);
        f.setPointSizeF(spec.pointSize * pointScale);
        fonts.push_back(f);
    }
    const double inset = kTextInset * pxPerMm;
    int current = -1;
    for (const PreparedText &t : page.texts) {
        // The font and pen change only when the text's font index differs from the previous one.
        if (t.font != current) {
            current = t.font;
            painter.setFont(fonts[std::size_t(current)]);
            painter.setPen(report.fonts[std::size_t(current)].color);
        }
        // The inset narrows the box horizontally only, matching the layout's wrap width.
        const QRectF r = toDevice(t.rect, pxPerMm).adjusted(inset, 0, -inset, 0);
        painter.drawText(r, alignmentFlags(t.hAlign, t.vAlign), t.text);
    }
    // Framed neighbours share their borders: each line is drawn once, on whole device pixels (in a
    // PDF a 1/1200 inch: short numbers in the file), and the lines of one width go to the painter
    // together, as one path.
    std::set<std::array<qint64, 5>> drawn;
    std::vector<std::pair<double, std::vector<QLineF>>> linesByWidth;
    for (const PreparedLine &l : page.lines) {
        // Rounding to whole pixels lets the shared border of two framed neighbours land on
        // identical coordinates, so the set below drops the second copy.
        const QLineF line(QPointF(qRound64(l.line.x1() * pxPerMm), qRound64(l.line.y1() * pxPerMm)),
                          QPointF(qRound64(l.line.x2() * pxPerMm), qRound64(l.line.y2() * pxPerMm)));
        // At least one device pixel: 0.2 mm is about 9.45 px in the PDF but only 0.8 px at 4
        // px/mm, which becomes 1.
        const double width = std::max(1.0, l.width * pxPerMm);
        // The rounded width is part of the key, so the same line in another width is drawn again.
        if (!drawn.insert({qint64(line.x1()), qint64(line.y1()), qint64(line.x2()), qint64(line.y2()), qRound64(width)}).second)
            continue;
        auto group = std::find_if(linesByWidth.begin(), linesByWidth.end(), [&](const auto &g) { return g.first == width; });
        if (group == linesByWidth.end())
            group = linesByWidth.insert(linesByWidth.end(), {width, {}});
        group->second.push_back(line);
    }
    for (const auto &[width, lines] : linesByWidth) {
        QPen pen(Qt::black);
        pen.setWidthF(width);
        // Square caps close the corners where frame lines meet.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLines(lines.data(), int(lines.size()));
    }
    painter.restore();
}

bool writePdf(const PreparedReport &report, const QString &path, QString *error)
{
    {
        // QPdfWriter says nothing when it cannot open its file: find out first.
        QFile probe(path);
        const bool existed = probe.exists();
        // Append mode keeps an existing file's contents while probing.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
        probe.close();
        // A file the probe created is removed, leaving the disk as it was.
        if (!existed)
            probe.remove();
    }
    // Declared before the writer so it is destroyed after it.
    const PdfWriterHeap heap; // outlives the writer, which frees its buffers as it goes
    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setPageLayout(pageLayoutOf(report.page));
    writer.setCreator(QStringLiteral("Palvenora Roririzu"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(QFileInfo(path).fileName());
        return false;
    }
    const double pxPerMm = kPdfDpi / 25.4;
    // Every page after the first starts a new PDF page before it is painted.
    for (int i = 0; i < int(report.pages.size()); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, report, i, pxPerMm);
    }
    // Ending the painter finishes the PDF file.
    painter.end();
    return true;
}

} // namespace platform::report
