/*
 * Fills an HRTF set from the built-in tables or from a file or web address, chosen by the name.
 * LoadFrom settles the built-in name and web addresses and passes other names to LoadFromFile,
 * which goes by the extension. LoadDefault writes the points without indexing them, so its callers
 * build the search tree afterwards; a nearest-point query relies on that step.
 */
#include "hrtf/VortaHrtf.h"

#include "hrtf/VortaKemarHrtfTables.h"

#include "common/ZspExceptions.h"
#include "common/ZspURL.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "files/ZspFile.h"

#include <cmath>
#include <numbers>

namespace Vorta
{

// Azimuth 0 points along +y (front) and 90 degrees along +x (right): azimuth 90, elevation 0 gives
// (1, 0, 0).
zsp::Point3Array KemarHrtf::GetKemarHrtfPositions()
{
    zsp::Point3Array positions(kNumDirections);
    for (unsigned int d = 0; d < kNumDirections; ++d)
    {
        double const a = kemarAzimuths[d] * std::numbers::pi / 180.0;
        double const e = static_cast<double>(kemarElevations[d]) * std::numbers::pi / 180.0;
        positions[d] = zsp::Point3(std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), std::sin(e));
    }
    return positions;
}

Hrtf::Hrtf() : Hrtf(44100.0f) {}

Hrtf::Hrtf(float samplerate)
{
    LoadDefault(samplerate);
    buildKdTree();
}

// LoadFromFile is virtual, but during construction the call reaches this class's version, even
// when a derived object is being built.
Hrtf::Hrtf(zsp::String const& nameOrPath) { LoadFrom(nameOrPath); }

Hrtf::~Hrtf() = default;

void Hrtf::LoadFrom(zsp::String const& name)
{
    if (name.EqualsIgnoreCase("kemar"))
        LoadDefault(44100.0f);
    else if (zsp::URL::IsProbablyAWebsiteURL(name) && name.EndsWithIgnoreCase("sofa"))
    {
        loadFromSOFA(name);
        metadata.name = name;
    }
    else
    {
        // LoadFromFile has built the tree itself, so returning here avoids a second build.
        LoadFromFile(name);
        return;
    }
    buildKdTree();
}

void Hrtf::LoadFromFile(zsp::String const& name)
{
    if (zsp::File(name).HasFileExtension("hrtf"))
    {
        loadFromSdif(name);
        buildKdTree();
        return;
    }
    if (zsp::File(name).HasFileExtension("sofa"))
    {
        loadFromSOFA(name);
        buildKdTree();
        return;
    }
    // Reached by an empty name coming from LoadFrom, and by "kemar" when a caller starts here.
    if (name.EqualsIgnoreCase("kemar") || name.IsEmpty())
    {
        LoadDefault(44100.0f);
        buildKdTree();
        return;
    }
    // SDIF and SOFA sets are read above; any other name is an error.
    throw zsp::Exception("error loading hrtf from: " + name.Quoted('"'), ZSP_HERE);
}

void Hrtf::LoadDefault(float samplerate)
{
    using namespace KemarHrtf;
    metadata.name = "kemar";
    metadata.attributes.Set("Organization", "MIT");
    metadata.attributes.Set("ListenerShortName", "KEMAR");
    metadata.attributes.Set("License", "MIT");
    metadata.architecture = Hrtfs::Architecture::Binaural;
    metadata.filterType = Hrtfs::FilterType::BiquadCells;

    // The match is exact: a request for 96000 takes the 44.1 kHz tables, and the metadata then
    // states 44100, the rate the coefficients are valid for.
    bool const at48k = samplerate == 48000.0f;
    double const(*rows)[kRowLength] = at48k ? hrtf_kemar_2b_biquads_48000 : hrtf_kemar_2b_biquads_44100;
    double const* itds = at48k ? itd_kemar_2b_biquads_48000 : itd_kemar_2b_biquads_44100;
    metadata.SetSamplerate(at48k ? 48000.0 : 44100.0);
    metadata.SetNumMeasurements(kNumDirections);
    metadata.SetNumReceivers(2);
    metadata.SetNumDataSamples(36);

    resizePoints(kNumDirections);
    // Needs the receiver and sample counts set above and the points made just before, as it sizes
    // each point's matrix from them: 2 rows of 36, six sections of six coefficients.
    shapeFilters();
    zsp::Point3Array const positions = GetKemarHrtfPositions();
    auto writeRow = [&](HrtfPoint& point, unsigned long channel, unsigned int d) {
        zsp::Vector<double> const values = zsp::CascadeCoefficients::FromMaxMsp(
                                               zsp::VectorSpan<double const>(rows[d], kRowLength))
                                               .GetCoefficients();
        for (unsigned long c = 0; c < values.Size() && c < 36; ++c)
            point.filters(channel, c) = values[c];
    };
    for (unsigned int d = 0; d < kNumDirections; ++d)
    {
        HrtfPoint& point = *points[d];
        point.index = d;
        point.position = positions[d];
        point.itd = itds[d];
        writeRow(point, 0, d);
        // The right ear is the left ear of the left-right mirror direction.
        zsp::Point3 const& p = positions[d];
        // The nearest direction is taken because the mirrored position need not match a table
        // entry to the last bit. A direction with x = 0 is its own mirror, so both ears get the
        // same row.
        auto const mirror = static_cast<unsigned int>(positions.GetClosestPointIndex(zsp::Point3(-p.x, p.y, p.z)));
        writeRow(point, 1, mirror);
    }
}

} // namespace Vorta
