/*
 * Turns a report template error into the operator's message in the current language. errorCause
 * picks a translated sentence for each error kind and fills it with the error's object, detail or
 * limit. The two public functions put the file path, in native separators, in front of that cause.
 * They differ only in the wording for a file of the wrong kind and in the wording of the whole
 * message. An error that tests false yields an empty text.
 */
#include "attendance/reports/ReportMessages.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QDir>

namespace attendance {

namespace {

// What is wrong, without the file; `notOurs` for a file of another kind.
QString errorCause(const platform::report::TemplateError &error, const QString &notOurs)
{
    using Kind = platform::report::TemplateError::Kind;
    using core::FormatLangText;
    using core::GetLangText;
    // Each case either returns or sets what, so the switch needs no default branch.
    QString what;
    switch (error.kind) {
    // No error means no cause text.
    case Kind::None:
        return QString();
    case Kind::CannotRead:
        // For read and write failures, the detail fills the single placeholder.
        what = FormatLangText(GetLangText("Resource", "ReportErrCannotRead", "无法读取文件：%s"), {error.detail});
        break;
    case Kind::CannotWrite:
        what = FormatLangText(GetLangText("Resource", "ReportErrCannotWrite", "无法写入文件：%s"), {error.detail});
        break;
    case Kind::NotATemplate:
        // The caller chooses the wrong-kind text, so templates and saved reports can each name the
        // kind of file that was expected.
        what = notOurs;
        break;
    case Kind::Damaged:
        what = GetLangText("Resource", "ReportErrDamaged", "文件已损坏或不完整");
        break;
    case Kind::NewerVersion:
        what = GetLangText("Resource", "ReportErrNewer", "由更高版本的程序保存，无法读取");
        break;
    case Kind::BadValue:
        what = FormatLangText(GetLangText("Resource", "ReportErrBadValue", "对象“%s”的设置“%s”无效"),
                              {error.object, error.detail});
        break;
    case Kind::UnknownName:
        what = FormatLangText(GetLangText("Resource", "ReportErrUnknownName", "对象“%s”引用了不存在的字段或变量“%s”"),
                              {error.object, error.detail});
        break;
    case Kind::BadExpression:
        what = FormatLangText(GetLangText("Resource", "ReportErrBadExpression", "对象“%s”的表达式“%s”无法识别"),
                              {error.object, error.detail});
        break;
    case Kind::TooMany:
        what = FormatLangText(GetLangText("Resource", "ReportErrTooMany", "“%s”中的条目超过 %s 个"),
                              {error.object.isEmpty() ? error.detail : error.object + QLatin1Char('.') + error.detail,
                               QString::number(error.limit)});
        break;
    case Kind::NotRegularFile: what = GetLangText("Resource", "ReportErrNotRegular", "不是普通文件"); break;
    case Kind::TooLarge:
        what = FormatLangText(GetLangText("Resource", "ReportErrTooLarge", "文件大于 %s MB"),
                              {QString::number(error.limit)});
        break;
    }
    return what;
}

} // namespace

QString templateErrorText(const platform::report::TemplateError &error)
{
    // An error that tests false returns at once, before any language text is looked up.
    if (!error)
        return QString();
    const QString what = errorCause(error, core::GetLangText("Resource", "ReportErrNotTemplate", "不是本程序的报表模板"));
    // The path is shown with the platform's own separators, followed by the cause text.
    return core::FormatLangText(core::GetLangText("Resource", "ReportTemplateError", "报表模板“%s”无法使用：%s"),
                                {QDir::toNativeSeparators(error.file), what});
}

QString savedReportErrorText(const platform::report::TemplateError &error)
{
    if (!error)
        return QString();
    // This is the same flow as for templates, with the saved-report wording for a file of another
    // kind.
    const QString what = errorCause(error, core::GetLangText("Resource", "ReportErrNotReport", "不是本程序保存的报表文件"));
    return core::FormatLangText(core::GetLangText("Resource", "ReportFileError", "报表文件“%s”无法打开：%s"),
                                {QDir::toNativeSeparators(error.file), what});
}

} // namespace attendance
