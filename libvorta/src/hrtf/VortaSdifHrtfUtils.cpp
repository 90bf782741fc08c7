/*
 * Looks up header keys one by one and turns their text into counts, keywords or attributes of an
 * HRTF description. The single getters and the full read share the same helpers, which write their
 * output only on success. The full read carries on after a missing key, so an incomplete header
 * still gives a partial description along with false. The overload that takes a path must read the
 * general header and then the ASCII chunks before any lookup, since these hold the name-value
 * tables.
 */
#include "hrtf/VortaSdifHrtfUtils.h"

#include "common/ZspExceptions.h"
#include "sdif/ZspSdifUtils.h"

namespace Vorta
{

namespace
{

char const* const kHrtfTable = "HrtfInfos";

bool readHeaderValue(sdif::SdifFileS* file, char const* key, zsp::String& value)
{
    return zsp::SdifUtils::GetValueFromNVT(value, file, kHrtfTable, key);
}

bool readHeaderCount(sdif::SdifFileS* file, char const* key, unsigned int& count)
{
    zsp::String text;
    if (!readHeaderValue(file, key, text))
        return false;
    // The sign is tested before the cast, because -1 would otherwise become 4294967295 with a
    // 32-bit unsigned int.
    int const value = text.GetIntValue();
    if (value < 0)
        return false;
    count = static_cast<unsigned int>(value);
    return true;
}

// A text key copied into an attribute; false when absent.
bool copyAttribute(sdif::SdifFileS* file, char const* key, char const* attribute, HrtfMetadata& metadata)
{
    zsp::String value;
    if (!readHeaderValue(file, key, value))
        return false;
    metadata.attributes.Set(attribute, value);
    return true;
}

} // namespace

bool SdifHrtfUtils::GetHrtfType(sdif::SdifFileS* file, Hrtfs::Architecture& architecture)
{
    zsp::String text;
    if (!readHeaderValue(file, "DataType", text))
        return false;
    architecture = Hrtfs::GetArchitecture(text);
    return true;
}

bool SdifHrtfUtils::GetFilterType(sdif::SdifFileS* file, Hrtfs::FilterType& filterType)
{
    zsp::String text;
    if (!readHeaderValue(file, "FiltersType", text))
        return false;
    filterType = Hrtfs::GetFilterType(text);
    return true;
}

bool SdifHrtfUtils::GetSampleRate(sdif::SdifFileS* file, unsigned int& samplerate)
{
    return readHeaderCount(file, "SamplingRate", samplerate);
}

bool SdifHrtfUtils::GetNumChannels(sdif::SdifFileS* file, unsigned int& count)
{
    return readHeaderCount(file, "NumChannels", count);
}

bool SdifHrtfUtils::GetNumPoints(sdif::SdifFileS* file, unsigned int& count)
{
    return readHeaderCount(file, "NumPoints", count);
}

bool SdifHrtfUtils::GetNumCoefficients(sdif::SdifFileS* file, unsigned int& count)
{
    return readHeaderCount(file, "FiltersLength", count);
}

bool SdifHrtfUtils::GetHrtfMetadata(sdif::SdifFileS* file, HrtfMetadata& metadata)
{
    // Filled apart from the caller's object: if an unknown keyword throws halfway, metadata is
    // still as it was. A missing key does not throw, so then the partial result replaces it.
    HrtfMetadata read;
    bool ok = true;
    zsp::String author;
    // &= evaluates its right side even when ok is already false, so one missing key does not keep
    // the later ones from being read; && would stop there.
    ok &= readHeaderValue(file, "Author", author);
    ok &= copyAttribute(file, "Owner", "Organization", read);
    ok &= copyAttribute(file, "Subject", "ListenerShortName", read);
    ok &= copyAttribute(file, "Generated", "DateCreated", read);
    ok &= copyAttribute(file, "Copyright", "License", read);
    unsigned int rate = 0;
    if (GetSampleRate(file, rate))
        read.SetSamplerate(rate);
    else
        ok = false;
    ok &= GetHrtfType(file, read.architecture);
    ok &= GetFilterType(file, read.filterType);
    // Shared by the three counts below. A failed getter leaves the previous number in it (2
    // channels would pass for 2 points), so each setter runs only after its own getter succeeded.
    unsigned int count = 0;
    if (GetNumChannels(file, count))
        read.SetNumReceivers(count);
    else
        ok = false;
    if (GetNumPoints(file, count))
        read.SetNumMeasurements(count);
    else
        ok = false;
    if (GetNumCoefficients(file, count))
        read.SetNumDataSamples(count);
    else
        ok = false;
    ok &= copyAttribute(file, "MeasurementSet", "MeasurementSet", read);
    ok &= copyAttribute(file, "InterpolationSet", "InterpolationSet", read);
    ok &= copyAttribute(file, "Symmetrization", "Symmetrization", read);
    ok &= copyAttribute(file, "SpatialInterpolation", "SpatialInterpolation", read);
    metadata = read;
    return ok;
}

bool SdifHrtfUtils::GetHrtfMetadata(zsp::File const& file, HrtfMetadata& metadata)
{
    SdifGenInitCond("");
    sdif::SdifFileS* const sdifFile = SdifFOpen(file.GetFullPathName().c_str(), sdif::eReadFile);
    if (sdifFile == nullptr)
        throw zsp::exceptions::ErrorReadingFile(file, ZSP_HERE);
    // Declared after the null test, so it closes only a file that was opened, and it does so too
    // when a keyword throws during the read.
    struct Closer
    {
        sdif::SdifFileS* f;
        ~Closer() { SdifFClose(f); }
    } const closer{sdifFile};
    SdifFReadGeneralHeader(sdifFile);
    SdifFReadAllASCIIChunks(sdifFile);
    return GetHrtfMetadata(sdifFile, metadata);
}

} // namespace Vorta
