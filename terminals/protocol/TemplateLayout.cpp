/*
 * Decides for each terminal model the template size, the template numbers used on the wire and in
 * the finger table, and how many templates to fetch and write per person. It decides from name
 * prefixes, the exact name XR6285NQ and ModelHasFeature.
 */
#include "terminals/protocol/TemplateLayout.h"

#include "terminals/models/ModelFeatures.h"

namespace terminals {

namespace {
bool isIris(const QString &model) { return model.startsWith(QLatin1String("IRIS")); }
bool isFaceNamed(const QString &model) { return model.startsWith(QLatin1String("FACE")); }
bool isLarge(const QString &model) { return model == QLatin1String("XR6285NQ"); }
} // namespace

int TemplateSizeFor(const QString &model)
{
    // An IRIS name wins before the other checks.
    if (isIris(model))
        return kIrisTemplateBytes;
    if (isLarge(model))
        return kLargeFingerTemplateBytes;
    if (isFaceNamed(model))
        return kFaceTemplateBytes;
    return kFingerTemplateBytes;
}

int WireTemplateNumber(const QString &model, int number)
{
    if (isFaceNamed(model))
        return kFaceTemplateNumber;
    // 13 becomes 2; numbers up to 11 pass unchanged.
    return number > 11 ? number - 11 : number;
}

int FingerIdFor(const QString &model, int wireNumber)
{
    // Iris wire number 1 becomes finger 11; other non-FACE models subtract one, so wire 1 becomes
    // finger 0.
    if (isIris(model))
        return wireNumber + 10;
    if (!isLarge(model) && isFaceNamed(model))
        return kFaceTemplateNumber;
    return wireNumber - 1;
}

int TemplatesPerPerson(const QString &model)
{
    // The single face-or-iris feature is checked first, so it overrides TenFingers.
    if (ModelHasFeature(model, feature::SingleFaceOrIrisTemplate))
        return 1;
    // SU846 models with TenFingers fetch only 2 templates, and TemplatesToUpload also gives them
    // 2.
    if (ModelHasFeature(model, feature::TenFingers))
        return model.contains(QLatin1String("SU846")) ? 2 : 10;
    return 2;
}

int TemplatesToUpload(const QString &model)
{
    if (ModelHasFeature(model, feature::SingleFaceOrIrisTemplate))
        return 1;
    if (ModelHasFeature(model, feature::TenFingers) && !model.contains(QLatin1String("SU846")))
        return 10;
    return 2;
}

} // namespace terminals
