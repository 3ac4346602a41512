/*
 * Page geometry, template lookups and band-kind names. paperSize gives the paper in millimetres,
 * transposed for landscape; findObject and firstBand search the bands in order; and one table maps
 * band kinds to names in both directions.
 */
#include "platform/report/ReportTemplate.h"

#include <array>

namespace platform::report {

namespace {

// One table serves both directions, so every name read back gives the kind it was written for.
const std::array<std::pair<BandKind, const char *>, 7> kBandNames = {{
    {BandKind::ReportTitle, "reportTitle"},
    {BandKind::PageHeader, "pageHeader"},
    {BandKind::GroupHeader, "groupHeader"},
    {BandKind::MasterData, "masterData"},
    {BandKind::GroupFooter, "groupFooter"},
    {BandKind::PageFooter, "pageFooter"},
    {BandKind::ReportSummary, "reportSummary"},
}};

} // namespace

QSizeF PageSetup::paperSize() const
{
    // Letter is 215.9 × 279.4 mm and A4 is 210 × 297 mm; landscape swaps width and height.
    const QSizeF portrait = paper == Paper::Letter ? QSizeF(215.9, 279.4) : QSizeF(210, 297);
    return orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

double PageSetup::printableWidth() const
{
    // A4 portrait with the default margins gives 210 - 10 - 10 = 190 mm.
    return paperSize().width() - margins.left - margins.right;
}

TextObject *ReportTemplate::findObject(const QString &objectName)
{
    for (Band &band : bands)
        for (TextObject &object : band.objects)
            if (object.name == objectName)
                return &object;
    return nullptr;
}

const TextObject *ReportTemplate::findObject(const QString &objectName) const
{
    // The const overload reuses the non-const search, which only reads.
    return const_cast<ReportTemplate *>(this)->findObject(objectName);
}

const Band *ReportTemplate::firstBand(BandKind kind) const
{
    for (const Band &band : bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

QString bandKindName(BandKind kind)
{
    for (const auto &[k, name] : kBandNames)
        if (k == kind)
            return QLatin1String(name);
    // A kind missing from the table gives an empty name.
    return {};
}

bool bandKindFromName(const QString &name, BandKind &kind)
{
    for (const auto &[k, n] : kBandNames)
        if (name == QLatin1String(n)) {
            kind = k;
            return true;
        }
    return false;
}

} // namespace platform::report
