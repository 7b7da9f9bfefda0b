// Fuzz harness for the NMEA reader (README.md here). Input: text as a GPS receiver sends it. Each
// input arrives in the link's buffer in two pieces (cut at its middle, as a port delivers it) and
// its complete lines are read as sentences, with the link connected.
#include "fuzz_support.h"

#include "coords/nmea_reader.h"
#include "view/gps_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    coords::ClearNmeaReader();
    view::ClearGpsState();
    view::GpsLinkState = coords::GpsConnected;
    const std::size_t half = text.size() / 2;
    coords::NmeaInput.Buffer += text.substr(0, half);
    coords::ProcessNmeaLines();
    coords::NmeaInput.Buffer += text.substr(half);
    coords::ProcessNmeaLines();
    if (coords::NmeaInput.Buffer.size() > coords::NmeaBufferCap) __builtin_trap();
    return 0;
}
