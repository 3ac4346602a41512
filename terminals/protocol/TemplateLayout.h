#pragma once

#include <QString>

namespace terminals {

constexpr int kFingerTemplateBytes = 338;
constexpr int kIrisTemplateBytes = 1200;
constexpr int kLargeFingerTemplateBytes = 6144; // XR6285NQ
constexpr int kFaceTemplateBytes = 15360;       // fingerprint-protocol terminals named FACE...
constexpr int kFaceTemplateNumber = 10;

// Template bytes a terminal model keeps per template.
int TemplateSizeFor(const QString &model);
// The template number on the wire for a number asked by the program: FACE models always use 10;
// other numbers above 11 are reduced by 11.
int WireTemplateNumber(const QString &model, int number);
// The UserFinger.Fingerid of wire template number n (1-based).
int FingerIdFor(const QString &model, int wireNumber);
// Templates fetched per person by the template download.
int TemplatesPerPerson(const QString &model);
// Templates written per person after an upload of people.
int TemplatesToUpload(const QString &model);

} // namespace terminals
