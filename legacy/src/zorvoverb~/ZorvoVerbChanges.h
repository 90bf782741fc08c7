#pragma once
// Changes for the reverberation engine made on the main thread while the audio thread runs it:
// small fixed records in a single-producer single-consumer ring, filled by the setters and
// emptied by the perform routine at the start of each block, so the engine is never changed
// while it processes and nothing is locked or allocated on the audio thread.

#include <array>
#include <cstdint>

#include "reverb/VortaChangeRing.h"

namespace legacy {

struct ZorvoVerbChange {
    enum Kind : int32_t {
        kSourcePosition,   // index, x, y, z
        kSpeakerPosition,  // index, x, y, z (staged until kSpeakersDone)
        kSpeakersDone,
        kDirectFilter,  // six shelving values
        kRoomFilter,
        kEarlyFilter,
        kClusterFilter,
        kLateGroup,  // tr0, trl, trm, trh, fl, fh, gain, modal density, air, air frequency, infinite
        kStructure,  // the nine time-structure values
        kClear,
    };
    Kind kind = kClear;
    int32_t index = 0;
    std::array<float, 11> values{};
};

// Capacity in records, handed over between the main thread and the audio thread.
using ZorvoVerbChangeRing = Vorta::ChangeRing<ZorvoVerbChange>;

}  // namespace legacy
