// The description of an HRTF set: how its filters are represented, how many points, channels and
// coefficients it holds, the sample rate its filters were made for, where it came from and its
// named text attributes. Also the keyword tables of the set architectures and filter types.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspStringPairArray.h"

#include <cstdint>
#include <iosfwd>

namespace Vorta
{

namespace Hrtfs
{

// What a set's filters are for; the keyword is the text used in files and messages.
enum class Architecture : std::int32_t
{
    Binaural = 0,
    NearfieldCompensationFilter = 1,
    BinauralToTransauralShufflerSymmetric = 2,
    BinauralToTransauralShufflerAsymmetric = 3,
    BinauralToTransauralRecursiveSymmetric = 4,
    BinauralToTransauralRecursiveAsymmetric = 5,
    BinauralToTransauralFeedForwardSymmetric = 6,
    BinauralToTransauralFeedForwardAsymmetric = 7,
    BinauralToTransauralLeastSquares = 8,
    Unspecified = 9,
};

// How one filter row is stored: FIR taps, or six values b0 b1 b2 a0 a1 a2 per biquad section.
enum class FilterType : std::int32_t
{
    BiquadCells = 0,
    FIR = 1,
    SH_COEFF = 2,
    Unknown = 3,
};

// Case-insensitive, quoted keywords accepted; unknown ones throw "invalid hrtf type : " or
// "invalid hrtf filter type : " followed by the keyword in double quotes.
Architecture GetArchitecture(zsp::String const& keyword);
FilterType GetFilterType(zsp::String const& keyword);
// The keyword of values 0 to 8; empty otherwise (Unspecified included).
zsp::String GetArchitectureName(Architecture const& architecture);
// "BiquadCells", "FIR", "SH_COEFF"; empty otherwise.
zsp::String GetFilterTypeName(FilterType const& filterType);

} // namespace Hrtfs

class SofaMetadata
{
public:
    SofaMetadata() = default;
    SofaMetadata(SofaMetadata const&) = default;
    SofaMetadata& operator=(SofaMetadata const&) = default;
    virtual ~SofaMetadata() = default;

    virtual void Clear();
    virtual bool IsEmpty() const;
    // One "label : value" line per item, labels padded to 40 characters.
    virtual void Print(std::ostream& os) const;
    // The lines above, split at new lines (empty pieces kept).
    virtual void Print(zsp::StringArray& lines) const;

    virtual void SetNumMeasurements(unsigned int n) { numMeasurements = n; }
    virtual void SetNumReceivers(unsigned int n) { numReceivers = n; }
    virtual void SetNumEmitters(unsigned int n) { numEmitters = n; }
    virtual void SetNumDataSamples(unsigned int n) { numDataSamples = n; }
    virtual void SetSamplerate(double rate) { samplerate = rate; }

    zsp::String name;                 // the path, address or "kemar" the set was loaded from
    std::uint32_t numMeasurements = 0; // points
    std::uint32_t numReceivers = 0;    // channels (ears)
    std::uint32_t numEmitters = 0;
    std::uint32_t numDataSamples = 0;  // coefficients per channel
    double samplerate = 0.0;           // Hz, the rate the filters were made for
    zsp::StringPairArray attributes;   // insertion order, keys without regard to case

protected:
    void printCounts(std::ostream& os) const;
    void printAttributes(std::ostream& os) const;
    // "label" padded with blanks to 40 characters, " : ", the value, a new line.
    static void printLine(std::ostream& os, zsp::String const& label, zsp::String const& value);
};

class HrtfMetadata : public SofaMetadata
{
public:
    HrtfMetadata() = default;
    HrtfMetadata(HrtfMetadata const&) = default;
    HrtfMetadata& operator=(HrtfMetadata const&) = default;
    ~HrtfMetadata() override = default;

    void Clear() override;
    bool IsEmpty() const override;
    void Print(std::ostream& os) const override;
    void Print(zsp::StringArray& lines) const override;
    void SetNumReceivers(unsigned int n) override { numReceivers = n; }
    void SetNumEmitters(unsigned int n) override { numEmitters = n; }

    Hrtfs::Architecture architecture = Hrtfs::Architecture::Unspecified;
    Hrtfs::FilterType filterType = Hrtfs::FilterType::Unknown;

    // One shared empty description, made on first use and kept until the process ends; panners
    // that hold no set hand it out.
    static HrtfMetadata const& Empty();
};

} // namespace Vorta
