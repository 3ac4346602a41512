/*
 * Provides the one shared change notifier, created on first use.
 */
#include "core/operators/OwnOperatorChanges.h"

namespace core {

OwnOperatorChanges *OwnOperatorChanges::instance()
{
    static OwnOperatorChanges changes;
    return &changes;
}

} // namespace core
