// The template file format: a round trip keeps every setting, and files that are not ours, cut
// short, newer, or carry a wrong value are told apart and named, never a crash.

#include "platform/report/TemplateFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Fills the page, a group band and one text object with values a lossy format would change:
// quarter millimetres, a 10.5-point CJK font, a colour, and flags set both ways. A dropped or
// rounded field therefore shows up.
ReportTemplate everySetting()
{
    ReportTemplate t;
    t.name = QStringLiteral("统计总表");
    t.page = {Paper::Letter, Orientation::Landscape, {7.5, 8, 9, 10.25}};
    // The group band keys on Udept. The round trip expects its four flags back as repeatOnNewPage,
    // startNewPage and stretch on, and visible off.
    Band group{BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 12.5, QStringLiteral("Udept"), true, true, true, false};
    TextObject o;
    o.name = QStringLiteral("Memo7");
    o.rect = QRectF(1.5, 2, 30.25, 6);
    o.text = QStringLiteral("部门：[Udept] [SUM(Worktime)]");
    o.font = {QStringLiteral("宋体"), 10.5, true, true, true, QColor(0x11, 0x22, 0x33)};
    o.hAlign = HAlign::Right;
    o.vAlign = VAlign::Bottom;
    // The frame turns off one side. The round trip expects the top to be the one off, with a width
    // of 0.3 mm.
    o.frame = {true, false, true, true, 0.3};
    o.background = QColor(0xC0, 0xC0, 0xC0);
    o.wordWrap = true;
    o.decimals = 2;
    o.checkMark = true;
    o.visible = false;
    group.objects.push_back(o);
    // The group band sits between two plain bands, so the round trip finds it as the second band.
    t.bands = {Band{BandKind::ReportTitle, QStringLiteral("Title"), 20}, group,
               Band{BandKind::MasterData, QStringLiteral("MasterData1"), 6}};
    return t;
}

// Equal JSON after a load and a save shows that nothing changed through the format. The field
// checks that follow also catch a setting that both the writer and the reader leave out, which
// equal JSON alone would miss.
TEST(TemplateFile, RoundTripKeepsEverySetting)
{
    const ReportTemplate original = everySetting();
    const QByteArray json = templateToJson(original);
    TemplateError error;
    const auto back = templateFromJson(json, QStringLiteral("t.frf"), error);
    ASSERT_TRUE(back.has_value()) << error.detail.toStdString();
    // This also requires templateToJson to write the same bytes for the same template every time.
    EXPECT_EQ(templateToJson(*back), json);

    const TextObject *o = back->findObject(QStringLiteral("Memo7"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->text, QStringLiteral("部门：[Udept] [SUM(Worktime)]"));
    EXPECT_EQ(o->font.family, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(o->font.pointSize, 10.5);
    EXPECT_EQ(o->rect, QRectF(1.5, 2, 30.25, 6));
    EXPECT_TRUE(o->frame.left && !o->frame.top && o->frame.right && o->frame.bottom);
    EXPECT_EQ(o->background, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(o->decimals, 2);
    EXPECT_TRUE(o->checkMark && o->wordWrap && !o->visible);
    EXPECT_EQ(back->page.paper, Paper::Letter);
    EXPECT_EQ(back->page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(back->page.margins.bottom, 10.25);
    const Band &g = back->bands[1];
    EXPECT_EQ(g.kind, BandKind::GroupHeader);
    EXPECT_EQ(g.groupField, QStringLiteral("Udept"));
    EXPECT_TRUE(g.repeatOnNewPage && g.startNewPage && g.stretch && !g.visible);
}

TEST(TemplateFile, SavedFileLoadsBackAndAFailedSaveNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frReport5.frf"));
    TemplateError error;
    ASSERT_TRUE(saveTemplate(everySetting(), path, error));
    const auto loaded = loadTemplate(path, error);
    ASSERT_TRUE(loaded.has_value());
    // Templates are compared through their JSON.
    EXPECT_EQ(templateToJson(*loaded), templateToJson(everySetting()));

    const QString nowhere = dir.filePath(QStringLiteral("missing/frReport5.frf"));
    EXPECT_FALSE(saveTemplate(everySetting(), nowhere, error));
    // The error names the file it could not write. The load that follows overwrites the same error
    // with CannotRead.
    EXPECT_EQ(error.kind, TemplateError::Kind::CannotWrite);
    EXPECT_EQ(error.file, nowhere);
    EXPECT_FALSE(loadTemplate(nowhere, error).has_value());
    EXPECT_EQ(error.kind, TemplateError::Kind::CannotRead);
}

// One bad file: the error kind it must give, the object the error names (empty for the file
// itself), and the detail, which is checked only when it is not empty.
struct BadFile {
    const char *what;
    QByteArray bytes;
    TemplateError::Kind kind;
    const char *object;
    const char *detail;
};

TEST(TemplateFile, BadFilesAreToldApartAndNamed)
{
    // Most bad files are the good JSON with one exact substring replaced. They rely on
    // templateToJson writing "version": 1, "size": 10.5, "groupHeader", "#c0c0c0" and "decimals":
    // 2 in exactly this spelling. If the spelling changes, replace finds nothing and the case
    // loads without error.
    const QByteArray good = templateToJson(everySetting());
    QByteArray newer = good;
    newer.replace("\"version\": 1", "\"version\": 7");
    QByteArray badSize = good;
    badSize.replace("\"size\": 10.5", "\"size\": \"big\"");
    QByteArray badKind = good;
    // An unknown band kind is charged to the band, GroupHeader1, while a bad font size or colour
    // is charged to the object, Memo7.
    badKind.replace("\"groupHeader\"", "\"sideBand\"");
    QByteArray badColor = good;
    badColor.replace("\"#c0c0c0\"", "\"greyish\"");
    const auto withVersion = [&](const char *version) {
        QByteArray bytes = good;
        bytes.replace("\"version\": 1", QByteArray("\"version\": ") + version);
        return bytes;
    };
    const auto withDecimals = [&](const char *decimals) {
        QByteArray bytes = good;
        bytes.replace("\"decimals\": 2", QByteArray("\"decimals\": ") + decimals);
        return bytes;
    };
    // Builds a template of count bands: one masterData band followed by count - 1 empty objects,
    // so 3 gives [{masterData},{},{}]. TooMany is expected, so the count must be judged before, or
    // without failing on, the empty bands.
    const auto withBands = [](int count) {
        QByteArray bands = "{\"kind\": \"masterData\", \"name\": \"MasterData1\"}";
        for (int i = 1; i < count; ++i)
            bands += ",{}";
        return QByteArray("{\"format\": \"palvenora-report-template\", \"version\": 1, \"bands\": [") + bands + "]}";
    };
    // Does the same for objects inside one band. The error then names that band, MasterData1.
    const auto withObjects = [](int count) {
        QByteArray objects = "{}";
        for (int i = 1; i < count; ++i)
            objects += ",{}";
        return QByteArray("{\"format\": \"palvenora-report-template\", \"version\": 1, \"bands\": "
                          "[{\"kind\": \"masterData\", \"name\": \"MasterData1\", \"objects\": [")
            + objects + "]}]}";
    };
    // The binary case passes its length, 16, because its bytes hold a zero byte where a C string
    // would end. A version must be a whole number of 1 or more. For example, 4294967297 is 2^32 +
    // 1, which taken modulo 2^32 is 1, a valid version, and it must still be refused.
    const std::vector<BadFile> cases = {
        {"a binary file of another program", QByteArray("\x00\x01" "FRF\x02\xff\xfe garbage", 16), TemplateError::Kind::NotATemplate, "", ""},
        {"another program's JSON", "{\"format\": \"other\", \"version\": 1}", TemplateError::Kind::NotATemplate, "", ""},
        {"an empty file", "", TemplateError::Kind::NotATemplate, "", ""},
        {"ours, cut short", good.left(good.size() / 2), TemplateError::Kind::Damaged, "", ""},
        {"ours, without a version", "{\"format\": \"palvenora-report-template\"}", TemplateError::Kind::Damaged, "", "version"},
        {"from a newer program", newer, TemplateError::Kind::NewerVersion, "", "7"},
        {"a font size that is no number", badSize, TemplateError::Kind::BadValue, "Memo7", "size"},
        {"an unknown band kind", badKind, TemplateError::Kind::BadValue, "GroupHeader1", "kind"},
        {"a colour that is no colour", badColor, TemplateError::Kind::BadValue, "Memo7", "background"},
        // A version is a whole number from 1 on; toInt once read all of these as readable.
        {"a version of 1e30", withVersion("1e30"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of 1.9", withVersion("1.9"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of -7", withVersion("-7"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of 0", withVersion("0"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of 2^32 + 1", withVersion("4294967297"), TemplateError::Kind::Damaged, "", "version"},
        {"decimals that are no whole number", withDecimals("0.5"), TemplateError::Kind::BadValue, "Memo7", "decimals"},
        {"decimals of 1e300", withDecimals("1e300"), TemplateError::Kind::BadValue, "Memo7", "decimals"},
        {"more bands than a template holds", withBands(kMaxTemplateBands + 1), TemplateError::Kind::TooMany, "", "bands"},
        {"more objects than a band holds", withObjects(kMaxBandObjects + 1), TemplateError::Kind::TooMany, "MasterData1", "objects"},
    };
    // Every case must fail, keep the path it was given as the file name, and name the expected
    // object. An empty object means the error names none.
    for (const BadFile &c : cases) {
        TemplateError error;
        EXPECT_FALSE(templateFromJson(c.bytes, QStringLiteral("Reports/frReport1.frf"), error).has_value()) << c.what;
        EXPECT_EQ(error.kind, c.kind) << c.what;
        EXPECT_EQ(error.file, QStringLiteral("Reports/frReport1.frf")) << c.what;
        EXPECT_EQ(error.object, QLatin1String(c.object)) << c.what;
        if (*c.detail) {
            EXPECT_EQ(error.detail, QLatin1String(c.detail)) << c.what;
        }
    }
}

} // namespace
