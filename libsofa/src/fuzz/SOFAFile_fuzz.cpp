// libFuzzer target of the SOFA reader (built with -DZORVO_FUZZ=ON; see scripts/fuzz-sofa.sh).
//
// The input is written to a temporary file, which goes through everything a loader does: both
// file tests, the general and the conventions' validations, the counts, attributes and position
// metadata, the size check and, only when the declared data fits the file, the value getters
// with buffers sized from the file's own counts. A file may fail with the reader's exception or
// netCDF's; any crash, sanitizer report or other exception is a finding.
#include "SOFAExceptions.h"
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"

#include <ncException.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

std::string const& inputPath()
{
    static std::string const path = [] {
        char pattern[] = "/tmp/sofa-fuzz-XXXXXX";
        int const fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(pattern);
    }();
    // Registered once the path exists, the removal runs before the path is destroyed.
    static int const removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    return path;
}

bool writeInput(std::uint8_t const* data, std::size_t size)
{
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (file == nullptr)
        return false;
    bool const written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Runs one step; the reader's and netCDF's exceptions are answers, not findings.
void step(std::function<void()> const& call)
{
    try
    {
        call();
    }
    catch (sofa::Exception const&)
    {
    }
    catch (netCDF::exceptions::NcException const&)
    {
    }
}

void exerciseHrir(sofa::SimpleFreeFieldHRIR const& file)
{
    step([&] { file.File::IsValid(); });
    step([&] { file.IsValid(); });
    step([&] {
        sofa::Attributes attributes;
        file.GetGlobalAttributes(attributes);
        std::vector<std::string> names;
        std::vector<std::string> values;
        file.GetAllCharAttributes(names, values);
        std::vector<std::size_t> sizes;
        file.GetVariableDimensions(sizes, "Data.IR");
    });
    step([&] {
        sofa::Coordinates::Type coordinates;
        sofa::Units::Type units;
        file.GetListenerPosition(coordinates, units);
        file.GetSourcePosition(coordinates, units);
    });
    step([&] {
        double rate = 0.0;
        file.GetSamplingRate(rate);
    });
    step([&] {
        if (!file.DeclaredDataFits())
            return;
        std::size_t const m = file.GetNumMeasurements();
        std::size_t const r = file.GetNumReceivers();
        std::size_t const n = file.GetNumDataSamples();
        std::vector<double> ir(m * r * n);
        file.GetDataIR(ir.data(), m, r, n);
        // Shapes with one row are read whatever M says, so the buffers hold at least one row.
        std::size_t const rows = m > 0 ? m : 1;
        std::vector<double> delay(rows * r);
        file.GetDataDelay(delay.data(), 1, r);
        file.GetDataDelay(delay.data(), m, r);
        std::vector<double> positions(rows * 3);
        file.GetListenerPosition(positions.data(), 1, 3);
        file.GetListenerPosition(positions.data(), m, 3);
        file.GetSourcePosition(positions.data(), 1, 3);
        file.GetSourcePosition(positions.data(), m, 3);
    });
}

void exerciseSos(sofa::SimpleFreeFieldSOS const& file)
{
    step([&] { file.IsValid(); });
    step([&] {
        if (!file.DeclaredDataFits())
            return;
        std::size_t const m = file.GetNumMeasurements();
        std::size_t const r = file.GetNumReceivers();
        std::size_t const n = file.GetNumDataSamples();
        std::vector<double> sections(m * r * n);
        file.GetDataSOS(sections.data(), m, r, n);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // The reader's report would print millions of lines.
    static bool const quiet = [] {
        sofa::Exception::LogToCerr(false);
        return true;
    }();
    (void)quiet;

    if (!writeInput(data, size))
        return 0;
    std::string const& path = inputPath();

    sofa::IsValidSimpleFreeFieldHRIRFile(path);
    sofa::IsValidSimpleFreeFieldSOSFile(path);
    step([&] {
        sofa::SimpleFreeFieldHRIR const file(path);
        exerciseHrir(file);
    });
    step([&] {
        sofa::SimpleFreeFieldSOS const file(path);
        exerciseSos(file);
    });
    return 0;
}
