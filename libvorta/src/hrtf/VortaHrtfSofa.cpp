// HRTF sets from SOFA files (SimpleFreeFieldHRIR: FIR rows; SimpleFreeFieldSOS: biquad cells),
// local or by web address (netCDF's remote access). The host process only resolves the name and
// checks the signature; netCDF reads the file in the reader program's process (readSOFAHere).
// The sizes a file declares are checked against what the file can hold before anything is
// allocated from them.
#include "hrtf/VortaHrtfData.h"
#include "hrtf/VortaSofaAdaptation.h"
#include "hrtf/VortaSofaReaderProcess.h"

#include "common/ZspExceptions.h"
#include "common/ZspURL.h"
#include "dsp/ZspFilterSetLimits.h"
#include "files/ZspOutsideFile.h"

#include "SOFAConventionRules.h"
#include "SOFAExceptions.h"
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace Vorta
{

namespace
{

// What differs between the two conventions.
struct HrirConvention
{
    using File = sofa::SimpleFreeFieldHRIR;
    static constexpr char const* kName = "SimpleFreeFieldHRIR";
    static constexpr char const* kDataName = "Data.IR";
    static constexpr Hrtfs::FilterType kFilterType = Hrtfs::FilterType::FIR;
    static std::size_t RowLength(std::size_t n) { return n; }
    static bool ReadData(File const& file, double* values, std::size_t m, std::size_t r, std::size_t n)
    {
        return file.GetDataIR(values, m, r, n);
    }
};

struct SosConvention
{
    using File = sofa::SimpleFreeFieldSOS;
    static constexpr char const* kName = "SimpleFreeFieldSOS";
    static constexpr char const* kDataName = "Data.SOS";
    static constexpr Hrtfs::FilterType kFilterType = Hrtfs::FilterType::BiquadCells;
    static std::size_t RowLength(std::size_t n) { return n - n % 6; }
    static bool ReadData(File const& file, double* values, std::size_t m, std::size_t r, std::size_t n)
    {
        return file.GetDataSOS(values, m, r, n);
    }
};

// The declared sizes fit the file (local), or at least the reader's absolute bound (remote,
// whose size is not known here).
void ensureSizesFit(sofa::File const& file, bool remote)
{
    if (!remote)
        file.EnsureDeclaredDataFits();
    else if (file.GetDeclaredDataSize() > sofa::File::kMaxDeclaredDataSize)
        SOFA_THROW("declared data exceeds what the file can hold");
}

zsp::String sofaValueText(double value) { return zsp::String(value, zsp::String("%g")); }

[[noreturn]] void refuseSofaValue(zsp::String const& text) { throw zsp::Exception(text, ZSP_HERE, false); }

// What the renderers cannot take is refused with the variable and the index of the first such
// value (counted from 0, as ncdump shows them): a value the file never wrote (netCDF's fill
// value), a NaN or an infinity (the data as the filters take them, in single precision), and
// what zsp::FilterSetLimits refuses: a sampling rate out of range, taps beyond the level limit,
// biquad sections with a0 = 0, a pole too near or beyond the unit circle or a wild level, and
// delays below 0 or beyond the delay limit. The rate must come first: the ITDs divide by it
// and the delays' limit is counted in its samples.
template <typename Convention>
void ensureSofaValues(sofa::File const& file, double const* data, std::size_t m, std::size_t r, std::size_t n,
                      std::vector<double> const& delays, zsp::Point3Array const& positions, double samplerate)
{
    namespace limits = zsp::FilterSetLimits;
    SOFAHelper::EnsureWritten(file, "Data.SamplingRate", &samplerate, {1});
    if (!(samplerate > 0.0) || !std::isfinite(samplerate))
        refuseSofaValue("Data.SamplingRate is not a positive finite number (" + sofaValueText(samplerate) + ")");
    if (!limits::IsSampleRateWithinLimits(samplerate))
        refuseSofaValue("Data.SamplingRate " + limits::OutOfRange(samplerate, "Hz", limits::SampleRateLimits()));

    char const* const dataName = Convention::kDataName;
    std::vector<std::size_t> const dataShape{m, r, n};
    std::size_t const count = m * r * n;
    bool const sections = Convention::kFilterType == Hrtfs::FilterType::BiquadCells;
    // Taps: one pass over a sound set. Every tap within the level limit is finite as a float too,
    // and none is a fill value beyond that limit (netCDF's default); only a fill value within it
    // needs its own pass. The value refused, when there is one, is named by the passes below.
    double fill = 0.0;
    bool const fillWithinLevels = file.GetFillValue(dataName, fill) && limits::IsLevelWithinLimits(fill);
    if (sections || fillWithinLevels || !limits::AreLevelsWithinLimits(data, count))
    {
        SOFAHelper::EnsureWritten(file, dataName, data, dataShape);
        double const floatMax = static_cast<double>(std::numeric_limits<float>::max());
        for (std::size_t k = 0; k < count; ++k)
        {
            if (!(std::fabs(data[k]) <= floatMax))
                refuseSofaValue(SOFAHelper::ValuePlace(dataName, k, dataShape) + " is not finite" +
                                (std::isfinite(data[k]) ? " as a float (" : " (") + sofaValueText(data[k]) + ")");
            if (!sections && !limits::IsLevelWithinLimits(data[k]))
                refuseSofaValue(SOFAHelper::ValuePlace(dataName, k, dataShape) + " " +
                                limits::OutOfRange(data[k], "", limits::LevelLimits("taps")));
        }
    }
    if (sections)
        for (std::size_t row = 0; row < m * r; ++row)
            if (limits::CascadeFault const fault =
                    limits::CheckCascade(data + row * n, Convention::RowLength(n) / 6))
                refuseSofaValue(limits::Describe(fault, SOFAHelper::ValuePlace(dataName, row, {m, r}).GetStdString()));

    std::vector<std::size_t> const delayShape{m, r};
    SOFAHelper::EnsureWritten(file, "Data.Delay", delays.data(), delayShape);
    for (std::size_t k = 0; k < delays.size(); ++k)
    {
        if (!std::isfinite(delays[k]))
            refuseSofaValue(SOFAHelper::ValuePlace("Data.Delay", k, delayShape) + " is not finite (" +
                            sofaValueText(delays[k]) + ")");
        if (!limits::IsDelayWithinLimits(delays[k] / samplerate))
            refuseSofaValue(SOFAHelper::ValuePlace("Data.Delay", k, delayShape) + " " +
                            limits::OutOfRange(delays[k], "samples", limits::DelayLimitsInSamples(samplerate)));
    }
    for (unsigned long i = 0; i < positions.Size(); ++i)
        if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
            refuseSofaValue("SourcePosition[" + zsp::String(i) + "] is not finite");
}

} // namespace

namespace
{

// Every failure of a reading as one exception naming the file.
template <typename Read>
void withLoadingContext(zsp::String const& resolved, Read&& read)
{
    try
    {
        read();
    }
    catch (std::exception const& e)
    {
        throw zsp::Exception(zsp::String(e.what()) + " occurred when loading " + resolved.Quoted('"'), ZSP_HERE);
    }
    catch (...)
    {
        throw zsp::Exception("unknown exception occurred when loading " + resolved.Quoted('"'), ZSP_HERE);
    }
}

} // namespace

template <typename Convention>
void HrtfData::openAndLoadFromSOFA(zsp::String const& name)
{
    zsp::String const resolved = SOFAAdaptation::GetPathOrUrlForSofa(name);
    withLoadingContext(resolved, [&] {
        typename Convention::File const file(resolved.GetStdString(), netCDF::NcFile::read);
        if (!file.IsValid())
            throw zsp::Exception(resolved.Quoted('"') + " is not a valid " + Convention::kName + " file.", ZSP_HERE,
                                 false);
        loadFromSOFAConvention<Convention>(file, name, resolved);
    });
}

template <typename Convention>
void HrtfData::loadFromSOFAConvention(typename Convention::File const& file, zsp::String const& name,
                                      zsp::String const& resolved)
{
    zsp::String const quoted = resolved.Quoted('"');
    ensureSizesFit(file, zsp::URL::IsProbablyAWebsiteURL(resolved));

    metadata.attributes.Set("URL", resolved);
    std::size_t const n = file.GetNumDataSamples();
    std::size_t const r = file.GetNumReceivers();
    std::size_t const m = file.GetNumMeasurements();
    std::size_t const rowLength = Convention::RowLength(n);
    metadata.SetNumDataSamples(static_cast<unsigned int>(rowLength));
    metadata.SetNumReceivers(static_cast<unsigned int>(r));
    metadata.SetNumMeasurements(static_cast<unsigned int>(m));
    metadata.architecture = Hrtfs::Architecture::Binaural;
    metadata.filterType = Convention::kFilterType;
    metadata.attributes.AddArray(SOFAHelper::GetAllAttributes(file));
    metadata.name = name;

    double samplerate = 0.0;
    if (!file.GetSamplingRate(samplerate))
        throw zsp::Exception("Could not read samplerate in file " + quoted, ZSP_HERE, false);
    metadata.SetSamplerate(samplerate);

    // The largest allocation first: a set beyond the memory limit fails before any point is
    // built. Not zeroed: netCDF writes every value or the load fails.
    std::unique_ptr<double[]> const data = std::make_unique_for_overwrite<double[]>(m * r * n);
    resizePoints(m);
    shapeFilters();
    if (!Convention::ReadData(file, data.get(), m, r, n))
        throw zsp::Exception("Could not read data samples in file " + quoted, ZSP_HERE, false);

    std::vector<double> delays(m * r, 0.0);
    if (file.VariableHasDimensions(1, r, "Data.Delay"))
    {
        if (!file.GetDataDelay(delays.data(), 1, r))
            throw zsp::Exception("Could not read data delays in file " + quoted, ZSP_HERE, false);
        for (std::size_t i = 1; i < m; ++i)
            for (std::size_t k = 0; k < r; ++k)
                delays[i * r + k] = delays[k];
    }
    else if (file.VariableHasDimensions(m, r, "Data.Delay"))
    {
        if (!file.GetDataDelay(delays.data(), m, r))
            throw zsp::Exception("Could not read data delays in file " + quoted, ZSP_HERE, false);
    }

    if (r != 2)
        throw zsp::Exception(quoted + " has R != 2, which is not (yet) supported", ZSP_HERE, false);
    if (!SOFAHelper::GetListenerPosition(file).IsOrigin(1e-7))
        throw zsp::Exception("ListenerPosition is not [0 0 0], which is not (yet) supported", ZSP_HERE, false);
    zsp::Point3Array const positions = SOFAHelper::GetSourcePositions(file);
    ensureSofaValues<Convention>(file, data.get(), m, r, n, delays, positions, samplerate);

    for (std::size_t i = 0; i < m; ++i)
    {
        HrtfPoint& point = *points[i];
        point.index = static_cast<std::uint32_t>(i);
        point.position = positions[i];
        point.itd = (delays[i * r] - delays[i * r + 1]) * 1000.0 / samplerate;
        for (std::size_t channel = 0; channel < 2; ++channel)
            std::copy_n(data.get() + (i * r + channel) * n, rowLength, point.filters.GetRow(channel));
    }
    // The set as the renderers take it, its ITDs made from the delays.
    if (zsp::String const refused = DescribeRefusedValue(); !refused.IsEmpty())
        throw zsp::Exception(refused, ZSP_HERE, false);
}

void HrtfData::loadFromSOFASimpleFreeFieldHRIR(zsp::String const& name)
{
    openAndLoadFromSOFA<HrirConvention>(name);
}

void HrtfData::loadFromSOFASimpleFreeFieldSOS(zsp::String const& name)
{
    openAndLoadFromSOFA<SosConvention>(name);
}

void HrtfData::loadFromSOFA(zsp::String const& name)
{
    zsp::String const resolved = SOFAAdaptation::GetPathOrUrlForSofa(name);
    // A web address cannot be checked here: the reader program fetches it under its limits.
    if (!zsp::URL::IsProbablyAWebsiteURL(resolved))
        SofaReaderProcess::EnsureNetCDF4Signature(resolved);
    std::string const reply = SofaReaderProcess::ReadSet(resolved);
    installTransferredSet(reply, resolved);
    metadata.name = name;
}

void HrtfData::readSOFAHere(zsp::String const& name)
{
    // Each convention's test leaves the file open for the reading when it passes: one open and one
    // validation of a set, not two.
    zsp::String const resolved = SOFAAdaptation::GetPathOrUrlForSofa(name);
    // The reader program run by hand meets the same refusals as the host's loaders (netCDF would
    // wait on a fifo forever).
    if (!zsp::URL::IsProbablyAWebsiteURL(resolved))
        zsp::CheckOutsideFile(zsp::File(resolved), outside::formats::SofaSet);
    if (auto const hrir = sofa::OpenValidSimpleFreeFieldHRIRFile(resolved.GetStdString()))
        withLoadingContext(resolved, [&] { loadFromSOFAConvention<HrirConvention>(*hrir, name, resolved); });
    else if (auto const sos = sofa::OpenValidSimpleFreeFieldSOSFile(resolved.GetStdString()))
        withLoadingContext(resolved, [&] { loadFromSOFAConvention<SosConvention>(*sos, name, resolved); });
    else if (sofa::BrokenConvention const broken = sofa::DescribeBrokenSimpleFreeFieldRule(resolved.GetStdString());
             !broken.rule.empty())
        // A file of one of the two conventions that breaks one of its rules: the rule is named.
        throw zsp::Exception(resolved.Quoted('"') + " is not a valid " + zsp::String(broken.convention) +
                                 " file: " + zsp::String(broken.rule),
                             ZSP_HERE);
    else
        throw zsp::Exception(resolved.Quoted('"') + " is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS",
                             ZSP_HERE);
}

} // namespace Vorta
