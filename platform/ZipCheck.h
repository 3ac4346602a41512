#pragma once

#include <QString>

namespace platform {

// Whether the file is a ZIP archive whose central directory can be read and is consistent: the
// first bytes are a local file header ("PK\3\4") and libzip opens it with its consistency checks.
bool ZipDirectoryReadable(const QString &path);

// What a look into a readable archive found wrong.
enum class ZipFault {
    None,
    NotZip,          // not a readable archive (as ZipDirectoryReadable)
    EntryOutside,    // an entry's name leaves the folder it is unpacked into ("../x", "/x", "C:x")
    OutOfProportion, // its entries inflate to more than maxRatio times the archive's size (and 16 MiB)
    TooManyEntries,  // more than maxEntries entries
};

// Checks the number of entries (as the end of the directory states it, before the directory is
// read), the archive's directory, its entry names and how much it inflates: the directory's sizes
// first, then the entries themselves, read until they pass the bound (a directory may lie).
ZipFault CheckZipArchive(const QString &path, int maxRatio, qint64 maxEntries);

} // namespace platform
