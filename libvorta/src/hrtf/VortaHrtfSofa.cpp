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
#include "files/ZspOutsideFile.h"

#include "SOFAExceptions.h"
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"

#include <cmath>
#include <cstddef>
#include <limits>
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

// A NaN or an infinity in the data, the delays, the source positions or the sampling rate
// would turn the binaural output into NaN: the set is refused with the variable and the index
// of the first such value (counted from 0, as ncdump shows them). The data are checked as the
// filters take them, in single precision; the rate must also be positive (the ITDs divide by it).
void ensureFiniteSofaValues(char const* dataName, std::vector<double> const& data, std::size_t r, std::size_t n,
                            std::vector<double> const& delays, zsp::Point3Array const& positions, double samplerate)
{
    if (!(samplerate > 0.0) || !std::isfinite(samplerate))
        throw zsp::Exception("Data.SamplingRate is not a positive finite number (" + sofaValueText(samplerate) + ")",
                             ZSP_HERE, false);
    double const floatMax = static_cast<double>(std::numeric_limits<float>::max());
    for (std::size_t k = 0; k < data.size(); ++k)
        if (!(std::fabs(data[k]) <= floatMax))
            throw zsp::Exception(zsp::String(dataName) + "[" + zsp::String(static_cast<unsigned long>(k / (r * n))) +
                                     "][" + zsp::String(static_cast<unsigned long>(k / n % r)) + "][" +
                                     zsp::String(static_cast<unsigned long>(k % n)) + "] is not finite" +
                                     (std::isfinite(data[k]) ? " as a float (" : " (") + sofaValueText(data[k]) + ")",
                                 ZSP_HERE, false);
    for (std::size_t k = 0; k < delays.size(); ++k)
        if (!std::isfinite(delays[k]))
            throw zsp::Exception("Data.Delay[" + zsp::String(static_cast<unsigned long>(k / r)) + "][" +
                                     zsp::String(static_cast<unsigned long>(k % r)) + "] is not finite (" +
                                     sofaValueText(delays[k]) + ")",
                                 ZSP_HERE, false);
    for (unsigned long i = 0; i < positions.Size(); ++i)
        if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
            throw zsp::Exception("SourcePosition[" + zsp::String(i) + "] is not finite", ZSP_HERE, false);
}

} // namespace

template <typename Convention>
void HrtfData::loadFromSOFAConvention(zsp::String const& name)
{
    zsp::String const resolved = SOFAAdaptation::GetPathOrUrlForSofa(name);
    zsp::String const quoted = resolved.Quoted('"');
    try
    {
        typename Convention::File const file(resolved.GetStdString(), netCDF::NcFile::read);
        if (!file.IsValid())
            throw zsp::Exception(quoted + " is not a valid " + Convention::kName + " file.", ZSP_HERE, false);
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

        // The largest allocation first: a set beyond the memory limit fails before any point is built.
        std::vector<double> data(m * r * n);
        resizePoints(m);
        shapeFilters();
        if (!Convention::ReadData(file, data.data(), m, r, n))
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
        ensureFiniteSofaValues(Convention::kDataName, data, r, n, delays, positions, samplerate);

        for (std::size_t i = 0; i < m; ++i)
        {
            HrtfPoint& point = *points[i];
            point.index = static_cast<std::uint32_t>(i);
            point.position = positions[i];
            point.itd = (delays[i * r] - delays[i * r + 1]) * 1000.0 / samplerate;
            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                double const* row = data.data() + (i * r + channel) * n;
                for (std::size_t c = 0; c < rowLength; ++c)
                    point.filters(channel, c) = row[c];
            }
        }
        // What the values above make: finite delays far apart give an infinite ITD.
        if (zsp::String const nonFinite = DescribeNonFiniteValue(); !nonFinite.IsEmpty())
            throw zsp::Exception(nonFinite, ZSP_HERE, false);
    }
    catch (std::exception const& e)
    {
        throw zsp::Exception(zsp::String(e.what()) + " occurred when loading " + quoted, ZSP_HERE);
    }
    catch (...)
    {
        throw zsp::Exception("unknown exception occurred when loading " + quoted, ZSP_HERE);
    }
}

void HrtfData::loadFromSOFASimpleFreeFieldHRIR(zsp::String const& name)
{
    loadFromSOFAConvention<HrirConvention>(name);
}

void HrtfData::loadFromSOFASimpleFreeFieldSOS(zsp::String const& name)
{
    loadFromSOFAConvention<SosConvention>(name);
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
    zsp::String const resolved = SOFAAdaptation::GetPathOrUrlForSofa(name);
    // The reader program run by hand meets the same refusals as the host's loaders (netCDF would
    // wait on a fifo forever).
    if (!zsp::URL::IsProbablyAWebsiteURL(resolved))
        zsp::CheckOutsideFile(zsp::File(resolved), outside::formats::SofaSet);
    if (sofa::IsValidSimpleFreeFieldHRIRFile(resolved.GetStdString()))
        loadFromSOFASimpleFreeFieldHRIR(name);
    else if (sofa::IsValidSimpleFreeFieldSOSFile(resolved.GetStdString()))
        loadFromSOFASimpleFreeFieldSOS(name);
    else
        throw zsp::Exception(resolved.Quoted('"') + " is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS",
                             ZSP_HERE);
}

} // namespace Vorta
