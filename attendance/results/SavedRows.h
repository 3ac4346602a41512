#pragma once

#include "attendance/engine/EvalRow.h"
#include "attendance/engine/ShiftInstance.h"
#include "attendance/engine/MemoryTables.h"

// Saved result rows turned back into the engine's working rows, so that a reload builds the
// result tables with the run's own builders.
namespace attendance {

// A stored shift row as the shift instance it was built from. The stored row shows the presence
// in AWorktime and the worked time less breaks in UWorktime; the instance holds them the other
// way round. Times that do not read stay empty (nominal times 0).
ShiftInstance savedShiftInstance(const TMemUClassRow &saved);

// A stored punch row as its evaluation row.
EvalRow savedEvalRow(const TMemRecordRow &saved, qint64 lsh);

} // namespace attendance
