#pragma once

#include "terminals/access/AccessTransfer.h"
#include "terminals/commands/RecordCommands.h"
#include "terminals/drivers/BatchRun.h"
#include "terminals/drivers/UserTransfer.h"
#include "terminals/face/FaceOperations.h"
#include "terminals/protocol/ParamPages.h"
#include "terminals/protocol/UtilityCodec.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace terminals {

// What the operations take from the user-interface thread when the batch is posted.
struct BatchInputs {
    RecordQuery query;     // code 11: the ribbon's user id and day range
    int timezoneOn = -1;   // [System] Timezone: above 0, terminals keep their own zones
    std::vector<BellRow> bells;  // code 33: the bell dialog's list
    int bellFirstFreeSlot = 31;  // code 33: where the dialog stopped loading stored bells
    std::optional<QStringList> statusTexts; // code 35: statuses 0-15; none: read from Status when posted
    PeopleSelection people; // codes 2-5: the personnel grid's selection
    TransferTexts transferTexts = TransferTexts::builtIn(); // codes 1-7
    AccessTexts accessTexts = AccessTexts::builtIn();       // code 10
    std::optional<TerminalParamFields> params; // code 32: the parameter dialog's fields
    int paramLanguage = 0;                     // code 32: the dialog's (hidden) language index
    QString tcParamFile;                       // code 32: where the values sent are recorded; empty: nowhere
    QString ntpServer;                         // code 30 on face terminals: [CommSetting] ntpServer
    std::optional<FaceParams> faceParams;      // code 32 on face terminals: the dialog's level and password
};

// The operation of a code on a terminal of device type 0 with its model test, and its face
// variant; an operation without run when the code has none in this program yet.
BatchOperation BatchOperationFor(int code, const BatchInputs &inputs);

} // namespace terminals
