/*
 * Holds the process's one printing service slot, through which callers reach or replace the
 * installed service.
 */
#include "platform/printing.h"

#include "platform/service_slot.h"

namespace platform {

namespace {
ServiceSlot<Printing, NoPrinting> printingSlot;
} // namespace

Printing& printing() {
    return printingSlot.get();
}

Printing* setPrinting(Printing* service) {
    return printingSlot.install(service);
}

} // namespace platform
