/*
 * Decides a terminal model's features by matching the reported model name against one row of short
 * pattern terms per feature. ModelHasFeature rejects an empty name before rule picks the row for a
 * feature number. Within one any() call the terms are alternatives, and a row joins such calls
 * with and, or and not. ExtraUserBytesFor combines three of these features with a test on the
 * firmware text.
 */
#include "terminals/models/ModelFeatures.h"

#include <initializer_list>
#include <string_view>

namespace terminals {

namespace {

// One term of the rule table: "=X" the name equals X, "^X" begins with X, "~X" contains X, "#C" the
// first character is C.
bool matches(const QString &name, std::string_view term)
{
    // This is the text after the one-character operator: for "^G6" it is "G6", matched
    // case-sensitively against the name.
    const QLatin1StringView text(term.data() + 1, qsizetype(term.size() - 1));
    switch (term.front()) {
    case '=': return name == text;
    case '^': return name.startsWith(text);
    case '~': return name.contains(text);
    // With "#C" the text is the single character C, so a prefix test is the same as a
    // first-character test.
    case '#': return name.startsWith(text);
    }
    // An operator outside the four gives no match, so such a term never counts.
    return false;
}

// Terms of a row are alternatives.
bool any(const QString &name, std::initializer_list<std::string_view> terms)
{
    // The first matching term ends the scan; an empty list gives false.
    for (std::string_view term : terms)
        if (matches(name, term))
            return true;
    return false;
}

bool rule(const QString &m, int feature, const QString &firmware)
{
    switch (feature) {
    case 1:
        return any(m, {"=JX837", "^G6", "^G9", "^H8", "^Z2", "^Z48", "=QE962", "^LJ82", "^R917", "^JX295",
                       "^QE734", "^QE915", "^SU846", "^V5", "^G4", "^MQ59", "#K", "#Y", "^DOBVQZM", "^VQZM",
                       "^JX-N", "^JX-P", "^JX-S", "^XR6285", "^FACE", "=XR7413", "^R862"});
    case 2:
        // Negated rows such as this one hold for every name the list misses, including names no
        // row mentions.
        return !any(m, {"^LJ", "^V5", "^G4", "^G9", "^UVO", "^Z21", "^MQ", "^Z2U", "^Z2E", "^JX-", "#K",
                        "^XR6285", "=XR7413"});
    case 3:
        return any(m, {"^QE", "^MQ", "^JX-S", "^K639", "^K8V", "^G9", "^R917L", "^R862L", "^VQZM", "^Y6H"});
    case 4:
        return any(m, {"#R", "^JX-T", "=JX-U_WL", "=JX-U"});
    case 5:
        return !any(m, {"#R", "^JX-T", "^JX-U", "^Y6", "^UVO", "^SU846"});
    case 6:
        return any(m, {"#K", "^SU846", "#Y", "^LJ82PRO", "^Z48PRO", "~VQZM", "^R917", "^R862", "^JX295",
                       "^G9D", "^QE915", "^XR6285", "=XR7413"})
            && !any(m, {"~K639"});
    case 7:
        return any(m, {"#K"}) && !any(m, {"~K639", "~K8 PRO", "~K8NANO", "~K8VPRO", "~K8PRO"});
    case 8:
        return any(m, {"=XR6285", "=XR7413"});
    case 9:
        return any(m, {"=JX837", "^Z48", "=QE962", "^LJ82", "^V5", "^G4", "^MQ59", "#K", "^JX-P", "^JX-S",
                       "^XR6285"})
            || (any(m, {"=XR7413"}) && !any(m, {"~K639"}));
    case 10:
        return any(m, {"=JX837", "^Z48", "=QE962", "^LJ82", "^V5", "^G4", "^MQ59", "^JX-P", "^JX-S",
                       "^XR6285", "=XR7413", "^Z2", "^G6", "^H8"});
    case 11:
        return any(m, {"#K", "^XR6285", "=XR7413"});
    case 12:
        return any(m, {"^LJ82", "^V5", "^Z2", "^H8", "^G4", "^G9", "^MQ59", "^Z48", "^XR6285N", "^Y3",
                       "^JX295", "^QE915", "^FACE", "~VQZM8"});
    case 13:
        return any(m, {"=K8", "=K8V", "=K8Q", "=K8VQ", "=K4", "=K7"});
    case 14:
        return any(m, {"#K", "#Y", "^LJ82PRO", "^Z48PRO", "^DOBVQZM", "^VQZM", "^G9", "^BUQ", "^XR", "^R917",
                       "^R862", "^JX295", "^QE915", "^IRIS", "^FACE", "^SU846"})
            && !any(m, {"~K639"});
    case 17:
        return any(m, {"=K8", "=K8V", "=K8Q", "=K8VQ", "=K4", "=K7", "=XR6285", "=XR7413", "=IRIS5273", "^Z2",
                       "^G6", "^H8", "^G9", "^UVO", "^BUQ", "^R74"})
            && !any(m, {"~G9D", "~G6MAXI"});
    case 18:
        return any(m, {"=K8 PRO", "^K8VPRO", "^K8NANO", "^K8PRO", "^FACE", "=XR6714", "^XR6285N", "#Y",
                       "^DOBVQZM", "^VQZM", "^K639", "^R917", "^R862", "^G9D", "^G6MAXI", "^QE734", "^JX295",
                       "^QE915", "^SU846"});
    case 19:
        return any(m, {"=JX-N", "=XR6714"});
    case 20:
        return any(m, {"^JX", "=K8 PRO", "^K8VPRO", "^K8NANO", "^K8PRO", "^FACE", "^XR6285N", "^LJ", "^V5",
                       "^G4", "^MQ", "^Z48"});
    case 21:
        return any(m, {"=K4", "^K8", "=K7", "^DOBVQZM", "^VQZM", "^XR6285N", "^BUQ", "^LJ82", "^V5", "^G4",
                       "^R917", "^R862", "^JX-N", "^JX-P"});
    case 22:
        return any(m, {"^Z2", "^G6", "^H8", "^K8NANO"});
    case 23:
        // Names in this family get enrolment only if they also contain one of the three texts;
        // every name outside the family gets it.
        if (any(m, {"^QE", "^MQ", "^FACE", "^K8", "^K4", "^K7", "^G9", "^JX-S", "^K639"}))
            return any(m, {"~K8 PRO", "~K8PRO", "~K8NANO"});
        return true;
    case 24:
        return any(m, {"=IRIS5273", "^BUQ"});
    case 25:
        return any(m, {"^XR6285", "=XR7413"});
    case 26:
        return any(m, {"^XR6285", "=XR7413", "^Z48"});
    case 27:
        return any(m, {"^IRIS"});
    case 28:
        return any(m, {"^JX-P", "^SU846", "^JX461", "^QE962", "^R741", "^LJ82", "#Y", "^DOBVQZM", "^VQZM",
                       "^R917", "^R862", "^JX295", "^QE915", "^MQ59", "^V5", "^G4", "^Z48", "^QE734", "^G6",
                       "^K639", "^H8", "^Z2", "^K8 PRO", "^K8PRO", "^K8VPRO", "^K8NANO", "^FACE",
                       "^XR6285 PRO"});
    case 29:
        // Only this exact model name together with this exact firmware text sets the feature;
        // ModelHasFeature's default empty firmware never does.
        return any(m, {"=XR6285"}) && firmware == QLatin1StringView("R5.39.80");
    case 30:
        return any(m, {"~PRO", "^K8NANO", "^FACE", "^XR6285N", "#Y", "~VQZM", "^R917", "^R862", "^JX295",
                       "^QE915", "^IRIS8049"});
    case 31:
        return any(m, {"^FACE", "^IRIS", "^Z21", "^UVO", "^Z2PRO", "^K8NANO"});
    case 32:
        return any(m, {"^XR6285", "^XR7413"});
    case 33:
        return any(m, {"~PRO", "~VQZ", "^JX295", "^QE915", "#Y", "^XR6285N", "^SU846", "^FACE"});
    case 34:
        return any(m, {"^G9", "^Z2", "^G4", "^H8", "^G6"});
    default: // 15, 16 and anything outside 1-34
        return false;
    }
}

} // namespace

bool ModelHasFeature(const QString &model, int feature, const QString &firmware)
{
    // The empty check comes first so rule never sees an empty name; negated rows such as 2 and 5
    // would otherwise report true for it.
    return !model.isEmpty() && rule(model, feature, firmware);
}

bool ExtraUserBytesFor(const QString &model, const QString &firmware)
{
    // The exclusions are checked first, so a name matching feature 8 or 17 gets false even when
    // feature 18 also matches.
    if (ModelHasFeature(model, feature::NoBig5Conversion) || ModelHasFeature(model, feature::NoExtraUserBytes))
        return false;
    if (ModelHasFeature(model, feature::ExtraUserBytes))
        return true;
    if (firmware.size() < 2)
        return true; // no second character: neither "1" nor above "9"
    const QChar second = firmware.at(1);
    // Worked cases: "V1.2" has second character '1' and gives false; "R5.39" has '5' and gives
    // true; a second character above '9' in code order, such as a letter, gives false.
    return !(second == u'1' || second > u'9');
}

} // namespace terminals
