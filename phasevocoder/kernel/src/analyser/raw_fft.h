#pragma once
// The raw FFT module ("fft preprocessing module"): turns each windowed input frame of a channel
// into a spectrum frame carrying the components the analysers of its track asked for through
// the track's request word (Globals::preFftRequest): windowed signal, complex spectrum referred
// to the window centre and as the FFT gives it, amplitude/phase pairs, per-bin frequencies and
// the three reassignment spectra. In partial mode its input frames already carry spectra, which
// it copies (rebuilding the signal and the pairs from the complex spectrum when missing).
// Run by the thread part that holds it; allocates only when a size changes.

#include <cstdint>

#include "frames/fft_frame.h"
#include "modules/module.h"

class Globals;

// Bits of the request word.
enum PreFftRequestE : std::uint32_t {
    kPreFftSignal = 0x001,
    kPreFftComplex = 0x002,
    kPreFftAmp = 0x004,
    kPreFftPhase = 0x008,
    kPreFftFreq = 0x010,
    kPreFftTimeReass = 0x020,
    kPreFftTimeReassD = 0x040,
    kPreFftFreqReass = 0x080,
    kPreFftTrend = 0x100,
    kPreFftSignalCond = 0x200,
    kPreFftAllBits = 0x3ff,
};

class Fft_Module : public Module {
public:
    Fft_Module(Globals* g, int channel, int slot, int requestedSize, bool partial);

    std::int32_t run(bool newInput) override;
    void print() override;
    DataFrame* connect(DataFrame* input) override;
    void reset() override;

    int fftSize() const { return N; }
    FftFrame* output() { return static_cast<FftFrame*>(mOut); }

private:
    std::int32_t finish();
    std::int32_t runSilent(FftFrame* out, int W, std::uint32_t req, bool signal);
    std::int32_t runPartial(const FftFrame* in, FftFrame* out, int W, std::uint32_t req, bool signal);
    void computeSpectra(FftFrame* out, int W, std::uint32_t req, bool signal);

    double sampleRate = 0;  // Hz
    int N;                  // FFT size, a power of two
    zorevi::Container::ZorEVIVectorDC<float> prevPhase;  // N/2 + 1, radians
    zorevi::Container::ZorEVIVectorDC<float> work;       // N + 2: reassignment FFTs
    zorevi::Container::ZorEVIVectorDC<float> target;     // N + 2: spectrum when no complex buffer is kept
    bool firstFrame = true;
    bool partial;
};

// The smallest power of two, from 2, at least as large as requested.
int fftSizeFor(int requested);
Module* new_raw_fft(Globals* g, int channel, int track, bool partial);
