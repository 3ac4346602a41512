#pragma once

#include <QString>
#include <functional>

namespace core {

// After the update check: when a newer version exists the operator is asked ([Message] Msg244,
// with the check box Msg245 "do not remind me again"); OK runs the updater. Whatever the answer,
// [Server] NeverPrompt of UpdateClient.ini becomes 1 when the box was checked (else 2) and
// PromptDate today ("yyyymmdd").
void UpdateThreadDone(bool updateAvailable, const std::function<void()> &runUpdater);

// Starts the updater of the program folder, which updates and restarts the program itself.
// No updater exists in this build: when it is missing, [Resource] UpdateByHand (with its full path)
// says how to update by installing, a notice (picture 1). The program keeps running.
using ProgramStarter = std::function<bool(const QString &program, const QString &folder)>;
bool S_UpdateProgClick(const ProgramStarter &start = {});

} // namespace core
