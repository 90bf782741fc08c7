#pragma once
// Binaural panner whose HRTFs are a spherical-harmonic model: per ear one complex spectrum per
// harmonic component. For every source direction the harmonics weight the spectra into one
// spectrum per ear, an inverse FFT gives the ear's FIR taps, and the two filters take them with a
// cross-fade. Silent until harmonic data is loaded (this generation reads no harmonic files).
// Threads: the owner serialises setters and processing.
#include <memory>
#include <string>
#include <vector>

#include "filters/ZorvoDspFadedFilters.h"
#include "hrtf/VortaHrtf.h"
#include "math/ZorvoDspComplex.h"
#include "math/ZorvoDspComplexFft.h"
#include "pan/VortaBinauralPanning.h"

namespace legacy {
namespace Vorta {

class BinauralPanningSphericalHarmonics : public BinauralPanning {
public:
    BinauralPanningSphericalHarmonics(int numSources, int numSpeakers);
    ~BinauralPanningSphericalHarmonics() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    // Reads a ".shb" name through SphericalHarmonicManager; see LoadHarmonicData.
    bool LoadHrtfFromFile(const std::string& name) override;
    void SetCrossfadeTime(float milliseconds) override;
    void SetCrossfadeShape(const std::string& name) override;
    // The length is the data's: every source is recomputed.
    void SetFirLength(const int& length) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    // Takes binaural harmonic data (filter type SH_COEFF) of two ears and a filter length N of
    // 2 or more (a power of two): true, every source recomputed. Unnormalised data throws
    // "Cannot process Unnormalized spherical harmonics (instable)"; any other data gives false.
    // The data in use is kept in both cases.
    bool LoadHarmonicData(std::unique_ptr<SphericalHarmonicData> data);
    bool IsReady(int source) const { return ready_[static_cast<size_t>(source)] != 0; }
    int GetFilterLength() const { return filterLength_; }

private:
    struct Voice {
        zorvodsp::FadedFirTimeDomain left{511};
        zorvodsp::FadedFirTimeDomain right{511};
    };
    void earTaps(const SphericalHarmonicData::EarTable& table, std::vector<float>& taps);

    std::unique_ptr<SphericalHarmonicData> data_;
    std::unique_ptr<zorvodsp::ComplexFft> fft_;
    int filterLength_ = 0;
    int firOrder_ = 511;
    int order_ = 0;
    int normalised_ = 1;
    std::vector<int16_t> ready_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<zorvodsp::Complex<float>> harmonics_;
    std::vector<zorvodsp::Complex<float>> spectrum_;
    std::vector<float> tapsLeft_;
    std::vector<float> tapsRight_;
    std::vector<float> work_;
    std::vector<float> mixLeft_;
    std::vector<float> mixRight_;
};

}  // namespace Vorta
}  // namespace legacy
