#pragma once
// What the reverb editor tells its listeners. No sender and no value travel with a call: the
// listener reads the new state back through the editor's getters. Message thread only.

namespace legacy {
namespace zorvogui {

class ZorvoVerbComponentListener {
public:
    virtual ~ZorvoVerbComponentListener() = default;
    virtual void ZorvoVerbSourcePositionChanged(int source) = 0;  // 0-based
    virtual void ZorvoVerbSpeakersPositionsChanged() = 0;
    virtual void ZorvoVerbReverbChanged(int parameter) = 0;  // 0..19, the reverb record's order
    virtual void ZorvoVerbFilterChanged(int filter) = 0;     // 0 direct, 1 room, 2 early, 3 cluster
    virtual void ZorvoVerbDisplayChanged() = 0;
    virtual void ZorvoVerbCloseRequested() = 0;
};

}  // namespace zorvogui
}  // namespace legacy
