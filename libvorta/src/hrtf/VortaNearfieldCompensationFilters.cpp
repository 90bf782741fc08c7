/*
 * Loads and builds near-field compensation sets on top of the shared HRTF data class. LoadFromFile
 * picks the reader by file name, then builds the k-d tree over the points just read. SOFA files
 * and sets built from sections are always marked as compensation filters, while a ".near" file
 * keeps the architecture its reader sets.
 */
#include "hrtf/VortaNearfieldCompensationFilters.h"

#include "common/ZspExceptions.h"
#include "common/ZspURL.h"
#include "files/ZspFile.h"

#include <algorithm>

namespace Vorta
{

NearfieldCompensationFilters::NearfieldCompensationFilters()
{
    metadata.architecture = Hrtfs::Architecture::NearfieldCompensationFilter;
    metadata.filterType = Hrtfs::FilterType::BiquadCells;
}

// Delegation sets the defaults first. LoadFromFile is virtual, but inside a constructor it
// resolves to this class's version.
NearfieldCompensationFilters::NearfieldCompensationFilters(zsp::String const& path) : NearfieldCompensationFilters()
{
    LoadFromFile(path);
}

NearfieldCompensationFilters::~NearfieldCompensationFilters() = default;

void NearfieldCompensationFilters::LoadFromFile(zsp::String const& path)
{
    if (zsp::File(path).HasFileExtension("near"))
    {
        loadFromNear(path);
        buildKdTree();
        return;
    }
    bool const webAddress = zsp::URL::IsProbablyAWebsiteURL(path) && path.EndsWithIgnoreCase("sofa");
    if (webAddress || zsp::File(path).HasFileExtension("sofa"))
    {
        loadFromSOFA(path);
        // Must follow the reader, so that whatever architecture it stored is replaced.
        metadata.architecture = Hrtfs::Architecture::NearfieldCompensationFilter;
        buildKdTree();
        return;
    }
    // Only a non-empty unknown name throws; an empty one clears the name and leaves existing
    // points alone.
    if (!path.IsEmpty())
        throw zsp::Exception("invalid file extension " + path.Quoted('"'), ZSP_HERE, true, false);
    metadata.name = zsp::String();
}

void NearfieldCompensationFilters::loadFromNear(zsp::String const& path)
{
    try
    {
        loadFromSdif(path);
    }
    catch (std::exception const& e)
    {
        // Rethrown with the same text, so callers need to catch only zsp::Exception.
        throw zsp::Exception(zsp::String(e.what()), ZSP_HERE, true, false);
    }
    catch (...)
    {
        throw zsp::Exception("unknown exception while loading file " + path.Quoted('"'), ZSP_HERE, true, false);
    }
}

double NearfieldCompensationFilters::GetMaxDistance() const
{
    double largest = 0.0;
    // Taking the smaller count keeps the index inside the array if the metadata claims more points
    // than there are.
    std::size_t const count = std::min<std::size_t>(points.size(), metadata.numMeasurements);
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, points[i]->position.Length());
    return largest;
}

bool NearfieldCompensationFilters::CreateFromSOS(zsp::Matrix<double> const& left, zsp::Matrix<double> const& right,
                                                 zsp::Vector<double> const& itds, zsp::Point3Array const& positions,
                                                 double samplerate, zsp::StringPairArray const& attributes)
{
    return createFromSOS(left, right, itds, positions, samplerate, attributes,
                         Hrtfs::Architecture::NearfieldCompensationFilter);
}

} // namespace Vorta
