#pragma once

// ZIP packages of hand-made entries for the tests and benches of the readers, including entries far
// larger inflated than in memory: a repeated entry is produced piece by piece while it is deflated.

#include <QByteArray>
#include <QString>
#include <vector>

namespace testsupport {

struct ZipEntry {
    QByteArray name;
    QByteArray head;       // written first
    QByteArray unit;       // then this, `repeat` times
    qint64 repeat = 0;
    QByteArray tail;       // and this last
    static ZipEntry text(QByteArray name, QByteArray data) { return {std::move(name), std::move(data), {}, 0, {}}; }
};

// Writes the package (deflated entries, in the given order); false when libzip fails.
bool writeZip(const QString &path, const std::vector<ZipEntry> &entries);

} // namespace testsupport
