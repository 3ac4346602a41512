/*
 * Keeps one process-wide factory, replaceable through setTerminalChecklistFactory;
 * makeTerminalChecklist calls it for each new checklist, or gives nullptr while none is set.
 */
#include "core/operators/TerminalChecklist.h"

namespace core {

namespace {

TerminalChecklistFactory &factory()
{
    static TerminalChecklistFactory f;
    return f;
}

} // namespace

void setTerminalChecklistFactory(TerminalChecklistFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<TerminalChecklist> makeTerminalChecklist()
{
    return factory() ? factory()() : nullptr;
}

} // namespace core
