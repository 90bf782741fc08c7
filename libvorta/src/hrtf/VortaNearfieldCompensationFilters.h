// A near-field compensation filter set: two-channel filters indexed by source position that the
// near-field binaural panner applies after its HRTF filters, so that a source closer than the
// HRTF measurement distance sounds close. An HRTF set of its own architecture, read from a
// ".near" file (an SDIF HRTF file) or a SOFA file, local or by web address.
#pragma once

#include "hrtf/VortaHrtfData.h"

namespace Vorta
{

class NearfieldCompensationFilters : public HrtfData
{
public:
    // No point; architecture NearfieldCompensationFilter, filter type BiquadCells.
    NearfieldCompensationFilters();
    // The empty set, then LoadFromFile(path); its exceptions pass.
    explicit NearfieldCompensationFilters(zsp::String const& path);
    ~NearfieldCompensationFilters() override;

    // ".near" (any case): the SDIF reader, which sets the architecture from the file; a SOFA
    // file or web address ending in "sofa": the SOFA reader, architecture
    // NearfieldCompensationFilter. Any other non-empty name throws "invalid file extension "
    // and the quoted name; an empty name only empties the set's name. Throws zsp::Exception.
    void LoadFromFile(zsp::String const& path) override;

    // The largest distance from the origin over the points; 0 without points.
    double GetMaxDistance() const;

    // As the HRTF set's builder, with the architecture NearfieldCompensationFilter.
    bool CreateFromSOS(zsp::Matrix<double> const& left, zsp::Matrix<double> const& right,
                       zsp::Vector<double> const& itds, zsp::Point3Array const& positions, double samplerate,
                       zsp::StringPairArray const& attributes) override;

private:
    void loadFromNear(zsp::String const& path);
};

} // namespace Vorta
