#pragma once

#include "platform/memtable/MemTable.h"

#include <QString>

// The terminal messages' memory table: the rows of a terminal's message list.
namespace terminals {

struct TMemMessageRow { // MemMessage: terminal messages
    qint64 Lsh = 0;
    QString Udept;
    double Uid = 0;
    QString Ucode, Uname;
    int Message_id = 0;
    QString Message_Flag, Message_SDate, Message_EDate, Message_Text;
};

using TMemMessage = platform::MemTable<TMemMessageRow>;

// Field and index definitions; texts longer than their width are cut when stored.
void defineMemMessage(TMemMessage &t);

} // namespace terminals
