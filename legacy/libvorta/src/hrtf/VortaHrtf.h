#pragma once
// The HRTF sets of the binaural panners: Hrtf reads a Max coll text file (".coll"), an SDIF file
// (".hrtf") or gives the built-in KEMAR set (an empty name, or one ending in "kemar"); SOFA files
// are refused. NearfieldCompensationFilters reads ".near" SDIF files. SphericalHarmonicManager is
// the spherical-harmonic set record, which reads no file. Loads run on the main thread; a failed
// load throws zorvodsp::Exception and leaves the set as it was.
#include <string>
#include <vector>

#include "hrtf/VortaHrtfData.h"
#include "math/ZorvoDspComplex.h"

namespace legacy {
namespace Vorta {

class Hrtf : public HrtfData {
public:
    // Loads the named set; a failure leaves the constructor as the loader's exception.
    explicit Hrtf(const std::string& name);
    ~Hrtf() override;
    // By extension (case ignored): "coll", "hrtf", "sofa" (refused); an empty name or one whose
    // lower-case form ends with "kemar" gives the built-in set; anything else is refused.
    void LoadFromFile(const std::string& name) override;
    // The built-in 710-point KEMAR set (44.1 kHz biquad cells).
    void LoadDefault();

private:
    void loadFromColl(const std::string& name);
};

class NearfieldCompensationFilters : public HrtfData {
public:
    // Loads the named set: ".near" files, an empty name reads nothing.
    explicit NearfieldCompensationFilters(const std::string& name);
    ~NearfieldCompensationFilters() override;
    void LoadFromFile(const std::string& name) override;
};

// The 26 values (a delay in ms, then 25 biquad-cell coefficients) of row r (0..709) of the
// built-in set: point r's left ear.
const float* BuiltInHrtfRow(int r);

// Spherical-harmonic HRTF data: per ear, one complex spectrum per harmonic component.
class SphericalHarmonicData {
public:
    SphericalHarmonicData() = default;
    SphericalHarmonicData(const SphericalHarmonicData&) = delete;
    SphericalHarmonicData& operator=(const SphericalHarmonicData&) = delete;
    virtual ~SphericalHarmonicData();
    virtual void LoadFromFile(const std::string& name) = 0;

    // Values of bin k of component j at k + j x numBins.
    struct EarTable {
        int numComponents = 0;
        int numBins = 0;
        std::vector<zorvodsp::Complex<float>> values;
    };

    int dataType = kHrtfBinaural;
    int filterType = kHrtfShCoeff;
    int normalised = 1;
    int numEars = 0;
    int filterLength = 0;
    int order = 0;
    EarTable left;
    EarTable right;
    std::string fileName;
    std::string subject;
    std::string description;
};

// Constructed from a ".shb" name; this generation reads nothing from it.
class SphericalHarmonicManager : public SphericalHarmonicData {
public:
    explicit SphericalHarmonicManager(const std::string& name);
    ~SphericalHarmonicManager() override;
    void LoadFromFile(const std::string& name) override;
};

}  // namespace Vorta
}  // namespace legacy
