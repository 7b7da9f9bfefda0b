/*
 * Creates the GEOS context on the first call and finishes it at program exit.
 */
#include "analysis/geos_context.h"

#include <memory>

namespace analysis {

GEOSContextHandle_t GeosContext() {
    static const std::unique_ptr<GEOSContextHandle_HS, void (*)(GEOSContextHandle_t)> handle(GEOS_init_r(),
                                                                                             GEOS_finish_r);
    // Callers only borrow the handle and must not finish it.
    return handle.get();
}

} // namespace analysis
