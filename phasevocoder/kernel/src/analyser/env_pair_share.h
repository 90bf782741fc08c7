#pragma once
// The envelope correction the first channel of a pair applied to its last frames, kept for the
// second channel: per frame (by its parameter time) the change of each bin frequency and the
// phase-correction state after it. The second channel corrects its frame of the same time with
// that same change, so both channels move their phases alike and keep the phase relation they
// had. Filled and read on the thread part that runs both channels, channel after channel; sized
// at connection, no allocation per frame once every slot has been filled.

#include <memory>
#include <vector>

#include "frames/data_frame_ana.h"

class EnvelopePairShare {
public:
    using Values = zorevi::Container::ZorEVIVectorDC<float>;

    // Keeps the last `depth` frames of `bins` bins; forgets what was kept.
    void init(int bins, int depth);
    // Forgets everything kept (a new stream).
    void clear();
    // First channel: the frame's frequencies before its correction, then the corrected frame and
    // the phase-correction state after it.
    void beforeCorrection(const DataFrameAna& frame);
    void publish(const DataFrameAna& frame, const Values& phaseState);
    // Second channel: for its frame, the partner frame that applyEnv takes (the frame's own
    // frequencies moved by the first channel's change at the same time, in `scratch`) and the
    // first channel's state after that frame; null when the first channel kept no such frame.
    const DataFrameAna* partnerFor(const DataFrameAna& frame, DataFrameAna& scratch, const Values** phaseState) const;

private:
    struct Slot {
        double time = 0;
        Values freqChange;  // Hz per bin
        Values state;
        bool used = false;
    };
    std::vector<Slot> mSlots;
    std::size_t mNext = 0;
    Values mBefore;
};
