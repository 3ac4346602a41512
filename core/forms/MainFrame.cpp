/*
 * Gives UnknownCommand its message, and routes the single-command bind through bindCommands so
 * that one check covers both.
 */
#include "core/forms/MainFrame.h"

namespace core {

UnknownCommand::UnknownCommand(const QString &name)
    : std::logic_error("the ribbon has no command \"" + name.toStdString() + "\"")
{
}

void MainFrame::bindCommand(const QString &name, std::function<void()> handler, CommandRight right)
{
    bindCommands({{name, std::move(handler), right}});
}

} // namespace core
