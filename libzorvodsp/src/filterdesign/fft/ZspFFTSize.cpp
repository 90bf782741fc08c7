/*
 * Builds the messages for the two FFT size refusals and throws them as Exception, carrying the
 * location passed in.
 */
#include "filterdesign/fft/ZspFFTSize.h"

namespace zsp
{

void FFTSize::ThrowZeroSize(SourceLineInfo const& location)
{
    throw Exception("invalid FFT size 0", location);
}

void FFTSize::ThrowInvalidSize(unsigned long n, char const* reason, SourceLineInfo const& location)
{
    throw Exception(String("invalid FFT size ") + String(n) + ": " + reason, location);
}

} // namespace zsp
