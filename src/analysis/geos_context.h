#pragma once
// The one GEOS context of the program (its reentrant C API). GEOS reports errors through the return
// values the callers test, so the context has no message handlers.
#include <geos_c.h>

namespace analysis {

GEOSContextHandle_t GeosContext();

} // namespace analysis
