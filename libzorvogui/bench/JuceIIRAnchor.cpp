// JUCE's IIR filter coefficients alone (juce_dsp's IIR source, without the rest of the module,
// whose convolution pulls JUCE's audio-format readers in beside our MP3 reader): the anchor of
// the frequency-response display's benchmark. Benchmark only.
#include <juce_dsp/juce_dsp.h>

#include <juce_dsp/processors/juce_IIRFilter.cpp>
