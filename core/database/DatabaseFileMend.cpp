#include "core/database/DatabaseFileMend.h"

#include "core/language/ShellLine.h"

namespace core {

std::optional<QString> databaseReplaceLine(const QString &database)
{
    // Plain cp makes a new file of the user's, without the old one's access list.
    return shellLine(QStringLiteral("cp -- %1 %2 && mv -- %2 %1 && if [ -e %3 ]; then cp -- %3 %4 && mv -- %4 %3; fi"
                                    " && rm -f -- %5"),
                     {database, database + QStringLiteral(".new"), database + QStringLiteral("-wal"),
                      database + QStringLiteral("-wal.new"), database + QStringLiteral("-shm")});
}

} // namespace core
