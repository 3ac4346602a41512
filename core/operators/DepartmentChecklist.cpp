/*
 * Keeps one process-wide factory; makeDepartmentChecklist calls it, or gives nullptr while none
 * has been set.
 */
#include "core/operators/DepartmentChecklist.h"

namespace core {

namespace {

DepartmentChecklistFactory &factory()
{
    static DepartmentChecklistFactory f;
    return f;
}

} // namespace

void setDepartmentChecklistFactory(DepartmentChecklistFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<DepartmentChecklist> makeDepartmentChecklist()
{
    return factory() ? factory()() : nullptr;
}

} // namespace core
