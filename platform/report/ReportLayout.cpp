/*
 * Turns a report template and a row source into prepared pages of positioned rectangles, texts and
 * lines. Engine::run first compiles every visible band: it parses each object's text into parts,
 * resolves their data fields and pairs group footers with group headers, and stops with an error
 * before any page exists if a name or expression is unknown. layOut then walks the rows in order.
 * At each row, firstBreak finds the outermost group whose values change, closeGroups places the
 * footers of the groups that end, openGroups places the headers of the groups that begin, and the
 * master-data band follows. Every band is first shaped relative to its own top and then placed at
 * the cursor. placeBody starts a new page when a band would cross bodyLimit, and finishPage puts
 * the page footer at that limit.
 */
#include "platform/report/ReportLayout.h"

#include "platform/Clock.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/TextMeasure.h"

#include <QHash>
#include <cmath>

namespace platform::report {

namespace {

// Tolerance in millimetres for position comparisons: a band ending within 0.005 mm past the limit
// still fits, and the cursor must pass the body start by more than this before a page counts as
// having body.
constexpr double kEpsilon = 0.005;
// Extra millimetres added below the stacked lines of a word-wrapped object in a stretching band.
constexpr double kWrapPadding = 0.6;

// One visible object ready to evaluate; `fields` runs parallel to `parts`, and `font` indexes the
// prepared report's font table.
struct CompiledObject {
    const TextObject *object = nullptr;
    std::vector<TextPart> parts;
    std::vector<int> fields; // per part: the data field it reads, -1 when none
    int font = 0;
};

// `band` points into the template, so the template must outlive the engine.
struct CompiledBand {
    const Band *band = nullptr;
    std::vector<CompiledObject> objects;
};

// One per visible group header, in template order, so index 0 is the outermost level; `first` is
// rewritten by openGroups each time a group of this level opens.
struct Group {
    const CompiledBand *header = nullptr;
    const CompiledBand *footer = nullptr;
    int field = -1;
    int first = 0; // the open group's first row
};

// What a band is evaluated for: its row and the rows its aggregates cover.
struct Context {
    // -1 means no row, so names read from data stay empty; `first`..`last` is the aggregate range,
    // and first 0 with last -1 counts zero rows.
    int row = -1;
    int first = 0, last = -1;
    // True when aggregates cover every row, which lets sums come from the per-report cache.
    bool report = true;
};

// A band made ready to place: items relative to the band's top.
struct Shaped {
    // The band's height after stretching, at least its designed height.
    double height = 0;
    PreparedPage items;
};

// Single-use: run compiles, lays out and then moves m_out into the result, so it must be called
// once.
class Engine {
public:
    explicit Engine(const LayoutRequest &request) : m_req(request), m_data(request.data) {}

    LayoutResult run()
    {
        LayoutResult result;
        // The page setup is copied before compiling; on a compile failure the result carries only
        // the error and an empty report.
        m_out.page = m_req.tmpl->page;
        if (!compile(result.error))
            return result;
        // Without a data source there are zero rows, so only the title, page header, summary and
        // page footer can appear.
        m_rows = m_data ? m_data->rowCount() : 0;
        layOut();
        // A cancelled run still returns the pages made so far.
        result.cancelled = m_cancelled;
        result.report = std::move(m_out);
        return result;
    }

private:
    // --- Compilation: expressions parsed once and every name checked before any page is made.

    bool compile(TemplateError &error)
    {
        // Invisible bands and objects are dropped here, so nothing later sees them.
        for (const Band &band : m_req.tmpl->bands) {
            if (!band.visible)
                continue;
            CompiledBand cb{&band, {}};
            for (const TextObject &o : band.objects) {
                if (!o.visible)
                    continue;
                CompiledObject co;
                co.object = &o;
                QString bad;
                const auto parts = parseText(o.text, bad);
                if (!parts) {
                    // The first bad expression stops compilation and names the object that holds
                    // it.
                    error = {TemplateError::Kind::BadExpression, QString(), o.name, bad};
                    return false;
                }
                co.parts = *parts;
                for (const TextPart &p : co.parts) {
                    int field = -1;
                    // Only these kinds read a data field; Count, page, date and time parts keep
                    // -1.
                    if (p.kind == TextPart::Kind::Name || p.kind == TextPart::Kind::Sum || p.kind == TextPart::Kind::Average) {
                        field = m_data ? m_data->fieldIndex(p.text) : -1;
                        QVariant probe;
                        // The values callback is probed with row -1 and only for plain names, so a
                        // name it answers needs no data field, while SUM and AVG must name a real
                        // field.
                        const bool answered = p.kind == TextPart::Kind::Name && m_req.values && m_req.values(p.text, -1, probe);
                        // Names are checked only when a data source exists; without one every name
                        // passes with field -1 and evaluates empty.
                        if (m_data && field < 0 && !answered) {
                            error = {TemplateError::Kind::UnknownName, QString(), o.name, p.text};
                            return false;
                        }
                    }
                    co.fields.push_back(field);
                }
                // The object's font is entered through fontIndex, and its index is kept for
                // shaping and painting.
                co.font = m_out.fontIndex(o.font);
                cb.objects.push_back(std::move(co));
            }
            // Later passes keep pointers into m_bands, which is safe only because this vector
            // stops growing after this loop.
            m_bands.push_back(std::move(cb));
        }
        // Only the first visible band of each single kind is used, through setOnce; each group
        // header becomes one level, in template order.
        for (const CompiledBand &cb : m_bands) {
            switch (cb.band->kind) {
            case BandKind::ReportTitle: setOnce(m_title, cb); break;
            case BandKind::PageHeader: setOnce(m_pageHeader, cb); break;
            case BandKind::MasterData: setOnce(m_masterData, cb); break;
            case BandKind::PageFooter: setOnce(m_pageFooter, cb); break;
            case BandKind::ReportSummary: setOnce(m_summary, cb); break;
            case BandKind::GroupHeader: {
                Group g;
                g.header = &cb;
                // Without data the field stays -1; layOut clears the groups in that case anyway.
                g.field = m_data ? m_data->fieldIndex(cb.band->groupField) : -1;
                if (m_data && g.field < 0) {
                    error = {TemplateError::Kind::UnknownName, QString(), cb.band->name, cb.band->groupField};
                    return false;
                }
                m_groups.push_back(g);
                break;
            }
            // Footers are paired in a separate pass, once every header is known, so a footer may
            // come before its header in the template.
            case BandKind::GroupFooter: break;
            }
        }
        for (const CompiledBand &cb : m_bands) {
            if (cb.band->kind != BandKind::GroupFooter)
                continue;
            Group *owner = nullptr;
            // The loop keeps the last unpaired header whose field matches, ignoring case; with two
            // headers on one field, the inner one gets the first footer and the outer one the
            // next.
            for (Group &g : m_groups)
                if (g.header->band->groupField.compare(cb.band->groupField, Qt::CaseInsensitive) == 0 && !g.footer)
                    owner = &g;
            // A footer with no free header is rejected, even without data.
            if (!owner) {
                error = {TemplateError::Kind::UnknownName, QString(), cb.band->name, cb.band->groupField};
                return false;
            }
            owner->footer = &cb;
        }
        return true;
    }

    // Keeps the first band offered for a slot and ignores the rest.
    static void setOnce(const CompiledBand *&slot, const CompiledBand &band)
    {
        if (!slot)
            slot = &band;
    }

    // --- Values.

    QVariant aggregate(const TextPart &part, int field, const Context &ctx)
    {
        // Rows in the range, never negative: first 4 and last 9 give 6, and an empty report
        // (0..-1) gives 0.
        const int count = std::max(0, ctx.last - ctx.first + 1);
        if (part.kind == TextPart::Kind::Count)
            return count;
        double sum = 0;
        // Report-wide sums are computed once per field over all rows and cached, while group sums
        // are recomputed over the group's rows on each call.
        if (ctx.report) {
            auto it = m_reportSums.find(field);
            if (it == m_reportSums.end()) {
                double s = 0;
                for (int r = 0; r < m_rows; ++r)
                    s += m_data->value(r, field).toDouble();
                it = m_reportSums.insert(field, s);
            }
            sum = *it;
        } else {
            for (int r = ctx.first; r <= ctx.last; ++r)
                sum += m_data->value(r, field).toDouble();
        }
        if (part.kind == TextPart::Kind::Sum)
            return sum;
        // The average of an empty range is an invalid QVariant rather than a division by zero.
        return count > 0 ? QVariant(sum / count) : QVariant();
    }

    QString evaluate(const CompiledObject &co, const Context &ctx)
    {
        QString text;
        const TextObject &o = *co.object;
        // Parts are appended in order; literals go in as written.
        for (std::size_t i = 0; i < co.parts.size(); ++i) {
            const TextPart &p = co.parts[i];
            QVariant v;
            switch (p.kind) {
            case TextPart::Kind::Literal:
                text += p.text;
                continue;
            case TextPart::Kind::PageNumber:
                // Bands are shaped after their page has been added, so the page count is the
                // current page's 1-based number.
                v = int(m_out.pages.size());
                break;
            case TextPart::Kind::Date:
                // `now` is fixed for the whole run, so every page shows the same date and time.
                v = m_req.now.toString(QStringLiteral("yyyy-MM-dd"));
                break;
            case TextPart::Kind::Time:
                v = m_req.now.toString(QStringLiteral("HH:mm:ss"));
                break;
            case TextPart::Kind::Name:
                // The callback is asked first; only when it does not answer, the field is known
                // and the context has a row, is the value read from data; otherwise v stays
                // invalid.
                if (!(m_req.values && m_req.values(p.text, ctx.row, v)) && co.fields[i] >= 0 && ctx.row >= 0)
                    v = m_data->value(ctx.row, co.fields[i]);
                break;
            case TextPart::Kind::Sum:
            case TextPart::Kind::Average:
                // An aggregate of an unresolved field, which can only happen without data, adds
                // nothing to the text.
                if (co.fields[i] < 0)
                    continue;
                v = aggregate(p, co.fields[i], ctx);
                break;
            case TextPart::Kind::Count:
                v = aggregate(p, -1, ctx);
                break;
            }
            // Counts and page numbers are whole numbers, whatever the object's number format.
            const bool whole = p.kind == TextPart::Kind::Count || p.kind == TextPart::Kind::PageNumber;
            text += formatValue(v, whole ? -1 : o.decimals, o.checkMark);
        }
        return text;
    }

    // --- Shaping a band: its items and height for a context.

    Shaped shape(const CompiledBand &cb, const Context &ctx)
    {
        const Band &band = *cb.band;
        // `unwrapped` keeps the original text when wrapping inserted line breaks; the spreadsheet
        // export uses it.
        struct Piece {
            const CompiledObject *co;
            QString text;
            double height;
            int font;
            QString unwrapped;
        };
        std::vector<Piece> pieces;
        // The designed height, which grows only in a stretching band.
        double height = band.height;
        for (const CompiledObject &co : cb.objects) {
            const TextObject &o = *co.object;
            Piece piece{&co, evaluate(co, ctx), o.rect.height(), co.font, {}};
            if (o.wordWrap && !piece.text.isEmpty()) {
                // The wrap width leaves kTextInset on each side, the same inset the painter uses.
                const double width = o.rect.width() - 2 * kTextInset;
                // When fontFittingWords returns a font other than the object's, that font is
                // entered in the table and used for this piece only.
                const FontSpec font = fontFittingWords(piece.text, m_out.fonts[std::size_t(co.font)], width, *m_req.measurer);
                if (!(font == m_out.fonts[std::size_t(co.font)]))
                    piece.font = m_out.fontIndex(font);
                const QStringList lines = wrapText(piece.text, font, width, *m_req.measurer);
                // The original is kept only when wrapping actually changed the text.
                if (const QString wrapped = lines.join(QLatin1Char('\n')); wrapped != piece.text) {
                    piece.unwrapped = piece.text;
                    piece.text = wrapped;
                }
                if (band.stretch)
                    piece.height = std::max(o.rect.height(), lines.size() * m_req.measurer->lineHeightMm(font) + kWrapPadding);
            }
            if (band.stretch)
                height = std::max(height, o.rect.top() + piece.height);
            pieces.push_back(std::move(piece));
        }
        Shaped s;
        s.height = height;
        // X includes the left margin; y stays relative to the band's top until place adds the
        // band's position.
        const double left = m_out.page.margins.left;
        for (const Piece &piece : pieces) {
            const TextObject &o = *piece.co->object;
            double h = piece.height;
            // In a 5 mm band grown to 14.6 mm, an object at top 1 and 4 mm high ends at the band's
            // foot, so it becomes 13.6 mm high.
            if (band.stretch && std::fabs(o.rect.bottom() - band.height) < kEpsilon)
                h = height - o.rect.top(); // objects reaching the band's foot follow it down
            const QRectF r(left + o.rect.left(), o.rect.top(), o.rect.width(), h);
            if (o.background.isValid())
                s.items.rects.push_back({r, o.background});
            if (!piece.text.isEmpty())
                s.items.texts.push_back({r, piece.text, piece.font, o.hAlign, o.vAlign, piece.unwrapped});
            // Each framed side becomes its own line, so neighbouring frames repeat shared borders;
            // the painter drops the duplicates.
            const double w = o.frame.width;
            if (o.frame.top)
                s.items.lines.push_back({QLineF(r.topLeft(), r.topRight()), w});
            if (o.frame.bottom)
                s.items.lines.push_back({QLineF(r.bottomLeft(), r.bottomRight()), w});
            if (o.frame.left)
                s.items.lines.push_back({QLineF(r.topLeft(), r.bottomLeft()), w});
            if (o.frame.right)
                s.items.lines.push_back({QLineF(r.topRight(), r.bottomRight()), w});
        }
        return s;
    }

    void place(const Shaped &s, double y)
    {
        // Items always go onto the last page, the one being filled.
        PreparedPage &page = m_out.pages.back();
        // Copies are translated down by y, so one Shaped value can be placed again.
        for (PreparedRect r : s.items.rects) {
            r.rect.translate(0, y);
            page.rects.push_back(r);
        }
        for (const PreparedText &t : s.items.texts) {
            page.texts.push_back(t);
            page.texts.back().rect.translate(0, y);
        }
        for (PreparedLine l : s.items.lines) {
            l.line.translate(0, y);
            page.lines.push_back(l);
        }
    }

    // --- Pages.

    double bodyLimit() const
    {
        // Page footer height is reserved above the bottom margin, and finishPage places the footer
        // exactly at this limit.
        const double foot = m_out.page.paperSize().height() - m_out.page.margins.bottom;
        return m_pageFooter ? foot - m_pageFooter->band->height : foot;
    }

    void startPage()
    {
        m_out.pages.emplace_back();
        m_cursor = m_out.page.margins.top;
        // The title appears only on the first page, above the page header.
        if (m_out.pages.size() == 1 && m_title)
            placeFixed(*m_title, reportContext(0));
        if (m_pageHeader)
            placeFixed(*m_pageHeader, reportContext(m_currentRow));
        // Open groups whose header repeats are reprinted from outer to inner, each with its whole
        // group as the aggregate range.
        for (std::size_t level = 0; level < m_openLevels; ++level) {
            const Group &g = m_groups[level];
            if (g.header->band->repeatOnNewPage)
                placeFixed(*g.header, groupContext(level, g.first));
        }
        // Marks where the body begins, so pageHasBody can tell whether anything beyond the fixed
        // bands was placed.
        m_bodyStart = m_cursor;
    }

    void finishPage()
    {
        if (!m_pageFooter)
            return;
        // The footer sees the last row placed so far; when row r forces a new page, that is r-1,
        // the last row on the ending page.
        const Shaped s = shape(*m_pageFooter, reportContext(m_lastRow));
        place(s, bodyLimit());
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void placeFixed(const CompiledBand &cb, const Context &ctx)
    {
        // Fixed bands are placed without a fit check.
        const Shaped s = shape(cb, ctx);
        place(s, m_cursor);
        m_cursor += s.height;
    }

    bool pageHasBody() const { return m_cursor > m_bodyStart + kEpsilon; }

    // Places a body band, on a new page when it does not fit on this one.
    void placeBody(const CompiledBand &cb, const Context &ctx)
    {
        Shaped s = shape(cb, ctx);
        // A new page is started only if this page already holds body, so a band taller than the
        // whole body goes onto a fresh page instead of breaking pages endlessly.
        if (m_cursor + s.height > bodyLimit() + kEpsilon && pageHasBody()) {
            newPage();
            s = shape(cb, ctx); // the page number may have changed
        }
        place(s, m_cursor);
        m_cursor += s.height;
    }

    // A row beyond the data becomes -1, so the title of an empty report reads no row; the range is
    // always the whole report.
    Context reportContext(int row) const { return {row < m_rows ? row : -1, 0, m_rows - 1, true}; }

    Context groupContext(std::size_t level, int row) const
    {
        // The range runs from the group's first row to its end, as found by findGroupEnds.
        return {row, m_groups[level].first, groupEnd(level, m_groups[level].first), false};
    }

    // The last row of the group of `level` that starts at `first`.
    int groupEnd(std::size_t level, int first) const
    {
        const auto key = m_groupEnds[level].find(first);
        // A start with no recorded end is treated as a one-row group.
        return key == m_groupEnds[level].end() ? first : key.value();
    }

    bool sameGroup(std::size_t level, int a, int b) const
    {
        // Every outer level is compared too, so an inner group also breaks where an outer one
        // does, even if its own value repeats.
        for (std::size_t l = 0; l <= level; ++l)
            if (m_data->value(a, m_groups[l].field) != m_data->value(b, m_groups[l].field))
                return false;
        return true;
    }

    // The level of the outermost group that changes at `row` (the group count when none does).
    std::size_t firstBreak(int row) const
    {
        // Row 0 breaks every level, so all groups open with the first row.
        if (row == 0)
            return 0;
        for (std::size_t l = 0; l < m_groups.size(); ++l)
            if (!sameGroup(l, row - 1, row))
                return l;
        return m_groups.size();
    }

    void findGroupEnds()
    {
        m_groupEnds.assign(m_groups.size(), {});
        std::vector<int> start(m_groups.size(), 0);
        // r == m_rows acts as a break at level 0 that closes every group: values A,A,B record 0→1
        // and then 2→2; zero rows record nothing.
        for (int r = 1; r <= m_rows; ++r) {
            const std::size_t level = r == m_rows ? 0 : firstBreak(r);
            for (std::size_t l = level; l < m_groups.size(); ++l) {
                m_groupEnds[l].insert(start[l], r - 1);
                start[l] = r;
            }
        }
    }

    void closeGroups(std::size_t downTo, int lastRow)
    {
        // Groups close from inner to outer; m_openLevels drops before the footer is placed, so a
        // page break inside placeBody does not repeat the header of the group that is closing.
        while (m_openLevels > downTo) {
            const std::size_t level = --m_openLevels;
            const Group &g = m_groups[level];
            if (g.footer)
                placeBody(*g.footer, {lastRow, g.first, lastRow, false});
        }
    }

    void openGroups(std::size_t from, int row)
    {
        // A group that starts a page does so before its header.
        for (std::size_t l = from; l < m_groups.size(); ++l)
            if (m_groups[l].header->band->startNewPage && row > 0 && pageHasBody()) {
                newPage();
                break;
            }
        std::vector<Shaped> heads;
        double needed = 0;
        for (std::size_t l = from; l < m_groups.size(); ++l) {
            // `first` is set before shaping, so groupContext sees the new group's range.
            m_groups[l].first = row;
            heads.push_back(shape(*m_groups[l].header, groupContext(l, row)));
            needed += heads.back().height;
        }
        // The first row's master-data band counts too, so headers never end a page alone.
        if (m_masterData)
            needed += shape(*m_masterData, reportContext(row)).height;
        // Headers stay with their group's first row.
        if (m_cursor + needed > bodyLimit() + kEpsilon && pageHasBody()) {
            newPage();
            // Headers are reshaped, since the page number changed.
            heads.clear();
            for (std::size_t l = from; l < m_groups.size(); ++l)
                heads.push_back(shape(*m_groups[l].header, groupContext(l, row)));
        }
        for (std::size_t i = 0; i < heads.size(); ++i) {
            place(heads[i], m_cursor);
            m_cursor += heads[i].height;
            // The open count rises with each header placed and ends at the group count.
            m_openLevels = from + i + 1;
        }
    }

    void layOut()
    {
        // Without data the groups are dropped, so no group band is placed.
        if (m_data)
            findGroupEnds();
        else
            m_groups.clear();
        // The first page header reads row 0.
        m_currentRow = 0;
        startPage();
        for (int row = 0; row < m_rows; ++row) {
            // Cancellation is checked every 256 rows; returning here leaves the last page without
            // its page footer.
            if ((row & 255) == 0 && m_req.cancelled && m_req.cancelled()) {
                m_cancelled = true;
                return;
            }
            m_currentRow = row;
            const std::size_t level = firstBreak(row);
            if (level < m_groups.size()) {
                // At row 0 no group is open yet, so nothing closes.
                closeGroups(level, row - 1);
                openGroups(level, row);
            }
            if (m_masterData)
                placeBody(*m_masterData, reportContext(row));
            m_lastRow = row;
        }
        // Whatever groups are still open close after the last row; with zero rows none are open.
        closeGroups(0, m_rows - 1);
        if (m_summary)
            placeBody(*m_summary, reportContext(m_rows - 1));
        finishPage();
    }

    const LayoutRequest &m_req;
    // May be null, meaning no data.
    const ReportDataSource *m_data;
    PreparedReport m_out;
    // Owns the compiled bands; every CompiledBand pointer below points into it.
    std::vector<CompiledBand> m_bands;
    const CompiledBand *m_title = nullptr, *m_pageHeader = nullptr, *m_masterData = nullptr,
                       *m_pageFooter = nullptr, *m_summary = nullptr;
    std::vector<Group> m_groups;
    // Per level: a group's first row mapped to its last row.
    std::vector<QHash<int, int>> m_groupEnds;
    QHash<int, double> m_reportSums;
    // Levels 0..m_openLevels-1 are the groups open at the current row.
    std::size_t m_openLevels = 0;
    int m_rows = 0;
    int m_currentRow = 0;
    // The last row whose master-data band was placed, -1 before any.
    int m_lastRow = -1;
    // Y in millimetres on the current page where the next band goes.
    double m_cursor = 0;
    double m_bodyStart = 0;
    bool m_cancelled = false;
};

} // namespace

LayoutResult layoutReport(const LayoutRequest &request)
{
    // The fallback measurer lives for the whole call, since the copied request points to it.
    FontMetricsMeasurer fallback;
    // The request is copied so the defaults do not change the caller's request.
    LayoutRequest req = request;
    if (!req.measurer)
        req.measurer = &fallback;
    if (!req.now.isValid())
        req.now = platform::Clock::now();
    return Engine(req).run();
}

} // namespace platform::report
