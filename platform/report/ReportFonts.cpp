/*
 * Maps the font family names templates use to families installed on this machine. setUp runs once
 * per process through call_once: it picks the first installed CJK, sans, serif and mono family
 * from fixed candidate lists, maps each template name that is not itself installed to one of them
 * by lower-case key, and registers the CJK family as Qt's substitute for the Latin ones.
 * mappedFamily and qtFont run that setup before reading the map, so the map is written only inside
 * call_once.
 */
#include "platform/report/ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <mutex>

namespace platform::report {

namespace {

const QString kCjk = QStringLiteral("WenQuanYi Micro Hei");

// Template family names grouped by style; setUp maps each group to one installed family.
const QStringList &cjkNames()
{
    static const QStringList names = {
        QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
        QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("仿宋"),
        QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong"), QStringLiteral("细明体"), QStringLiteral("細明體"),
        QStringLiteral("MingLiU"), QStringLiteral("新细明体"), QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
        QStringLiteral("標楷體"), QStringLiteral("DFKai-SB"), QStringLiteral("Microsoft JhengHei"), QStringLiteral("微軟正黑體"),
    };
    return names;
}

const QStringList &serifNames()
{
    static const QStringList names = {QStringLiteral("Times New Roman"), QStringLiteral("Times"), QStringLiteral("Georgia")};
    return names;
}

const QStringList &monoNames()
{
    static const QStringList names = {QStringLiteral("Courier New"), QStringLiteral("Courier"), QStringLiteral("Consolas")};
    return names;
}

const QStringList &sansNames()
{
    static const QStringList names = {QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Verdana"),
                                      QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                      QStringLiteral("Segoe UI"), QStringLiteral("Calibri")};
    return names;
}

// Candidates are tried in list order; the listed spelling is returned, and empty when none is
// installed.
QString firstInstalled(const QStringList &candidates)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &c : candidates)
        if (installed.contains(c, Qt::CaseInsensitive))
            return c;
    return QString();
}

QHash<QString, QString> &mapping()
{
    // Keys are lower-case template names, values installed family names.
    static QHash<QString, QString> map;
    return map;
}

std::once_flag setUpOnce;

void setUp()
{
    QHash<QString, QString> &map = mapping();
    const QStringList installed = QFontDatabase::families();
    const auto add = [&](const QStringList &names, const QString &family) {
        if (family.isEmpty())
            return;
        // An installed name is not mapped, so the template's own font is used.
        for (const QString &n : names)
            if (!installed.contains(n, Qt::CaseInsensitive))
                map.insert(n.toLower(), family);
    };
    const QString cjk = firstInstalled({kCjk, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    const QString sans = firstInstalled({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("FreeSans")});
    const QString serif = firstInstalled({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("FreeSerif")});
    const QString mono = firstInstalled({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("FreeMono")});
    add(cjkNames(), cjk);
    // Sans falls back to the CJK family, serif and mono to the sans family; when that is empty
    // too, add skips the group and its names stay unmapped.
    add(sansNames(), sans.isEmpty() ? cjk : sans);
    add(serifNames(), serif.isEmpty() ? sans : serif);
    add(monoNames(), mono.isEmpty() ? sans : mono);
    // Characters a Latin font lacks come from the CJK font.
    if (!cjk.isEmpty())
        for (const QString &family : {sans, serif, mono})
            if (!family.isEmpty())
                QFont::insertSubstitution(family, cjk);
}

} // namespace

void InstallFontSubstitutions()
{
    std::call_once(setUpOnce, setUp);
}

QString mappedFamily(const QString &templateFamily)
{
    InstallFontSubstitutions();
    // The lower-case key makes lookup case-insensitive; an unmapped name comes back unchanged.
    return mapping().value(templateFamily.toLower(), templateFamily);
}

QFont qtFont(const FontSpec &spec)
{
    QFont font(mappedFamily(spec.family));
    font.setPointSizeF(spec.pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setKerning(false);
    return font;
}

} // namespace platform::report
