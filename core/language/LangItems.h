#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The items of a list text (a combo's or list's "Items.Text"): one item a line, split on any line
// break (CR LF, LF or CR); a line break that ends the text makes no empty last item.
QStringList SplitLangItems(const QString &text);

// The items of [section] key in the current language, split as SplitLangItems does (the defaults
// are asked for joined as the file writes them: by a literal "\r\n"). The file's items only when
// there are as many as defaults (a list of another length would shift the indexes that map to
// stored codes), the defaults otherwise.
QStringList GetLangItems(const QString &section, const QString &key, const QStringList &defaults);

} // namespace core
