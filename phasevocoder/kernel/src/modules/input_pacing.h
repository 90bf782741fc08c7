#pragma once
// Cut input frames that wait for their analysis (frame pacing, P_handle::paceFrames): the sound
// input channel cuts every frame when its input is complete, with the parameters current then,
// and when the channel's analysis is paced it may keep the cut frame here instead of handing it
// on; the frames go on, oldest first, in the processing calls that follow. A fixed ring of frames
// made on the thread that builds the kernel; the audio thread only copies into and out of them.
// Runs on the thread of part 0.

#include <memory>
#include <vector>

#include "frames/connexion.h"

class InputHold {
public:
    // Makes room for `frames` waiting frames and one more (the frame just cut while the others
    // wait), each a copy of `model` with its storage, so that no copy allocates later. Once; main
    // thread, between calls.
    void reserve(const DataFrame& model, int frames);
    // Frames that may wait (0: none reserved).
    int capacity() const { return static_cast<int>(mFrames.size()) - 1; }
    int size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    // A copy of `frame` after the waiting ones (at most capacity() + 1 frames).
    void push(const DataFrame& frame);
    const DataFrame& front() const { return *mFrames[static_cast<std::size_t>(mFirst)]; }
    // The oldest waiting frame, copied into `frame`, leaves.
    void pop(DataFrame& frame);
    void clear() { mCount = 0; }

private:
    std::vector<std::unique_ptr<DataFrame>> mFrames;
    int mFirst = 0;
    int mCount = 0;
};
