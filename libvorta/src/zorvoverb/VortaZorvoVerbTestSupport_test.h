// Test aids of the reverberator tests that compare an engine whose messages are queued while
// audio runs with one that runs them where they arrive.
#pragma once

#include "zorvoverb/VortaZorvoVerb.h"

#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <cstddef>
#include <string>

namespace ZorvoVerbTest
{

// One message to both engines: queued to one (prepared on this thread, run at its next block),
// run at once in the other, as a bundle so that its failures are reported as the queue reports
// them.
inline void SendQueuedAndInPlace(Vorta::ZorvoVerb& queued, Vorta::ZorvoVerb& inPlace, std::string const& message)
{
    zsp::OscMessage const m = zsp::OscMessage::CreateFromText(zsp::String(message));
    queued.ProcessOsc(m, 0, true);
    zsp::OscBundle now;
    now.Add(m);
    inPlace.ProcessOsc(now, 0, false);
}

// Block number `block` of a fixed signal (input c a square wave of half-period
// firstHalfPeriod + 3 c samples, ±0.5), run through the engine; its output.
inline zsp::AudioBuffer<float> RunSquareBlock(Vorta::ZorvoVerb& engine, unsigned int blockSize, int block,
                                              unsigned int firstHalfPeriod)
{
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), blockSize);
    zsp::AudioBuffer<float> out(engine.GetNumOutputs(), blockSize);
    for (unsigned int c = 0; c < in.GetNumChannels(); ++c)
        for (unsigned int i = 0; i < blockSize; ++i)
            in.GetChannel(c)[i] = ((block * blockSize + i) / (firstHalfPeriod + 3 * c)) % 2 == 0 ? 0.5f : -0.5f;
    engine.Perform(out, in);
    return out;
}

// What one block made the audio thread allocate and free, C's malloc and free included.
using BlockAllocations = zsp::testing::HeapUse;

// One block through the engine, its allocations and frees counted (nothing else of the test's
// own work is inside the count).
inline BlockAllocations PerformCounted(Vorta::ZorvoVerb& engine, zsp::AudioBuffer<float>& out,
                                       zsp::AudioBuffer<float> const& in)
{
    zsp::testing::AllocationCounter const counter;
    engine.Perform(out, in);
    return counter.GetHeapUse();
}

} // namespace ZorvoVerbTest
