#pragma once
// Changes for the reverberation engine made on the main thread while the audio thread runs it:
// small fixed records in a single-producer single-consumer ring, filled by the setters and
// emptied by the perform routine at the start of each block, so the engine is never changed
// while it processes and nothing is locked or allocated on the audio thread. The main thread
// remembers the last record of each setting it handed over: one equal to it is not sent again,
// so a setting at its current value changes nothing on the audio thread.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

    bool operator==(const ZorvoVerbChange&) const = default;
};

// Capacity in records, handed over between the main thread and the audio thread.
using ZorvoVerbChangeRing = Vorta::ChangeRing<ZorvoVerbChange>;

// The last record of each setting handed to the engine (main thread only). "clear" and the end of
// a layout are no settings: they always go.
class ZorvoVerbSentChanges {
public:
    static constexpr int kMaxChannels = 64;

    ZorvoVerbSentChanges() : last_(kSlots), known_(kSlots, 0) {}

    // True when `c` is to be sent: it differs from the last record of its setting, which it
    // becomes.
    bool Take(const ZorvoVerbChange& c) {
        const int s = slot(c);
        if (s < 0) return true;
        const auto i = static_cast<size_t>(s);
        if (known_[i] != 0 && last_[i] == c) return false;
        last_[i] = c;
        known_[i] = 1;
        return true;
    }
    // The record of `c`'s setting did not reach the engine after all: the next one goes.
    void Forget(const ZorvoVerbChange& c) {
        const int s = slot(c);
        if (s >= 0) known_[static_cast<size_t>(s)] = 0;
    }
    // The engine needs every source position again (a new layout places them anew).
    void ForgetSources() { std::fill(known_.begin(), known_.begin() + kMaxChannels, uint8_t(0)); }

private:
    // Sources, loudspeakers, the four filters, the late group, the time structure.
    static constexpr int kSlots = 2 * kMaxChannels + 6;

    static int slot(const ZorvoVerbChange& c) {
        const bool channel = c.index >= 0 && c.index < kMaxChannels;
        switch (c.kind) {
        case ZorvoVerbChange::kSourcePosition: return channel ? c.index : -1;
        case ZorvoVerbChange::kSpeakerPosition: return channel ? kMaxChannels + c.index : -1;
        case ZorvoVerbChange::kDirectFilter:
        case ZorvoVerbChange::kRoomFilter:
        case ZorvoVerbChange::kEarlyFilter:
        case ZorvoVerbChange::kClusterFilter:
            return 2 * kMaxChannels + (c.kind - ZorvoVerbChange::kDirectFilter);
        case ZorvoVerbChange::kLateGroup: return 2 * kMaxChannels + 4;
        case ZorvoVerbChange::kStructure: return 2 * kMaxChannels + 5;
        case ZorvoVerbChange::kSpeakersDone:
        case ZorvoVerbChange::kClear: return -1;
        }
        return -1;
    }

    std::vector<ZorvoVerbChange> last_;
    std::vector<uint8_t> known_;
};

}  // namespace legacy
