#pragma once
// A test-only signal class over the phase-vocoder layer, one class per mode ("maxtmx.test<mode>"),
// whose block routine does what an external's perform routine does: take the handle, push the
// marked changes, run the kernel, fetch output after the start-up countdown, give the handle back.

#include "maxtmx/maxtmx.h"

#include <string>

struct MaxtmxTestObject {
    _maxtmx tmx;
    long fetched_blocks;  // blocks whose output came from the kernel
};

// The class of the mode (created once, on the main thread).
t_class* maxtmxTestClass(int mode);
// Creates an instance from box text; null with `error` set on failure.
MaxtmxTestObject* maxtmxTestNew(int mode, const char* boxText, std::string& error);
void maxtmxTestFree(MaxtmxTestObject* x);
// One block of n frames of interleaved channels: in and out hold n x channels floats. Returns
// the kernel's result (frames ready, or -1), 0 when the block output silence. Source-filter
// objects (mode 6) take two inputs: in is the source, in2 the filter (in itself when null).
int maxtmxTestBlock(MaxtmxTestObject* x, const float* in, float* out, int n, const float* in2 = nullptr);
