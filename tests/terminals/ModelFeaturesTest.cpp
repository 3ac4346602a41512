/*
 * Checks the rule table that decides, from a terminal's model name and optionally its firmware
 * text, which numbered features a model has, and the extra-user-bytes choice built on those
 * features. ModelHasFeature is probed in two ways: as whole feature sets per model, and as single
 * cases grouped by the kind of rule that decides them. ExtraUserBytesFor is checked against
 * features 8, 17 and 18 and against the firmware text.
 */
#include "terminals/models/ModelFeatures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <set>

using namespace terminals;

namespace {

// Probes every number from 0 to 40, so a feature outside that range would not show up in the sets
// compared below. An empty model name gives an empty set even when a firmware text is given.
std::set<int> featuresOf(const QString &model, const QString &firmware = QString())
{
    std::set<int> set;
    for (int f = 0; f <= 40; ++f)
        if (ModelHasFeature(model, f, firmware))
            set.insert(f);
    return set;
}

TEST(ModelFeatures, WholeFeatureSetsOfKnownModels)
{
    struct Case { const char *model; const char *firmware; std::set<int> features; };
    const Case cases[] = {
        {"K8", "", {1, 5, 6, 7, 9, 11, 13, 14, 17, 21}},
        {"K8 PRO", "", {1, 5, 6, 9, 11, 14, 18, 20, 21, 23, 28, 30, 33}},
        {"K639", "", {1, 3, 5, 9, 11, 18, 28}},
        {"XR6285", "V1.00.00", {1, 5, 6, 8, 9, 10, 11, 14, 17, 23, 25, 26, 32}},
        {"XR6285", "R5.39.80", {1, 5, 6, 8, 9, 10, 11, 14, 17, 23, 25, 26, 29, 32}},
        {"FACE702", "", {1, 2, 5, 12, 14, 18, 20, 28, 30, 31, 33}},
        {"", "R5.39.80", {}},
    };
    // Each expected set lists every feature the model has. The two XR6285 rows differ only by
    // feature 29, which the firmware R5.39.80 adds.
    for (const Case &c : cases)
        EXPECT_EQ(featuresOf(QString::fromLatin1(c.model), QString::fromLatin1(c.firmware)), c.features)
            << c.model << " / " << c.firmware;
}

TEST(ModelFeatures, RuleStyles)
{
    struct Case { const char *model; int feature; bool has; };
    const Case cases[] = {
        // IF ... THEN ... ELSE true
        {"K8NANO", 23, true},
        {"K8", 23, false},
        {"QE915", 23, false},
        {"ZZ100", 23, true},
        // (alternatives) AND NOT (alternatives)
        {"K639X", 6, false},
        {"SU846", 6, true},
        {"YK639", 14, false},
        {"Y100", 14, true},
        {"K8VPRO", 7, false},
        {"K4", 7, true},
        {"G9D", 17, false},
        {"G9", 17, true},
        // NOT (...)
        {"UVO1", 5, false},
        {"LJ82", 5, true},
        {"K8", 2, false},
        {"ABC", 2, true},
        // "=" needs the whole name; "~" anywhere; "#" the first character
        {"XR7413", 8, true},
        {"XR7413A", 8, false},
        {"AVQZM8", 12, true},
        {"RX", 4, true},
        {"XR", 4, false},
        // case-sensitive and untrimmed
        {"k8", 13, false},
        {" K8", 13, false},
        {"K8 ", 13, false},
        // quoted names with a blank
        {"K8 PROX", 28, true},
        {"K8 PRO", 7, false},
        // features that do not exist
        {"K8", 15, false},
        {"K8", 16, false},
        {"K8", 35, false},
        {"K8", 0, false},
        {"K8", -1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModelHasFeature(QString::fromLatin1(c.model), c.feature), c.has) << c.model << " feature " << c.feature;
}

// Feature 29 needs both the exact model name and the exact firmware text. One changed digit, no
// firmware, or a longer model name each lose it.
TEST(ModelFeatures, FeatureTwentyNineNeedsTheFirmware)
{
    EXPECT_TRUE(ModelHasFeature("XR6285", 29, "R5.39.80"));
    EXPECT_FALSE(ModelHasFeature("XR6285", 29, "R5.39.81"));
    EXPECT_FALSE(ModelHasFeature("XR6285", 29));
    EXPECT_FALSE(ModelHasFeature("XR6285N", 29, "R5.39.80"));
}

TEST(ModelFeatures, ExtraUserBytesRule)
{
    struct Case { const char *model; const char *firmware; bool extra; };
    const Case cases[] = {
        {"LJ82", "V1.00.00", false}, // second character "1"
        {"LJ82", "VA00.00", false},  // above "9"
        {"LJ82", "V.00.00", true},   // a point
        {"LJ82", "V2.00.00", true},
        {"LJ82", "V9.00.00", true},
        {"K8 PRO", "V1.00.00", true},  // feature 18, whatever the text
        {"XR6285", "V2.00.00", false}, // feature 8
        {"K8", "V2.00.00", false},     // feature 17
        {"G9D", "V1.00.00", true},     // 18 wins once 17 is ruled out
    };
    // Feature 18 gives extra bytes whatever the firmware, and features 8 and 17 rule them out. For
    // other models the firmware's second character decides: a point or a digit from 2 to 9 gives
    // extra bytes, while 1 or a letter does not.
    for (const Case &c : cases)
        EXPECT_EQ(ExtraUserBytesFor(QString::fromLatin1(c.model), QString::fromLatin1(c.firmware)), c.extra)
            << c.model << " / " << c.firmware;
}

} // namespace
