// Addresses of the Kaleidor mixer's numbered strips. Inside Ableton Live every message runs on
// the audio thread, so the wrapper parses these once at start-up into the process-wide address
// map, where the audio thread then only finds them.
#pragma once

#include "containers/ZspStringArray.h"

namespace Kaleidor
{

class Strips
{
public:
    static constexpr unsigned int numberOfStrips = 128;
    static constexpr unsigned int numberOfBeams = 8;

    // Inserts every text of GetSymbolList() into the process-wide address map; texts already
    // there are left alone. Main thread, before any audio thread parses addresses.
    static void InitializeSymbolList();

    // The 3024 texts in insertion order: 23 per strip 1..128, 7 per beam and marker 1..8, then
    // 4 per bus A..F. Numbers in decimal without leading zeros.
    static zsp::StringArray GetSymbolList();
};

} // namespace Kaleidor
