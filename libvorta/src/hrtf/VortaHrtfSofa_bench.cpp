// Loading the MIT KEMAR HRTF set (710 measurements, 2 ears, 512 samples) from its SOFA file:
//   SofaPlainNetCDF  the anchor: open, nc_get_var_double of "Data.IR", "Data.Delay",
//                    "Data.SamplingRate" and "SourcePosition", close;
//   SofaHrtfReadHere the reading that the reader program runs: name resolution, both convention
//                    tests, validation, size check, reading, conversion to 710 points;
//   SofaHrtfLoad     the whole Vorta::Hrtf load as the host runs it: the signature check, the
//                    reader program started in a child process (bin/vorta-sofa-reader), the same
//                    reading there, the set sent back through a pipe and installed;
//   SofaLibmysofa    libmysofa's mysofa_load of the same file (a third-party reader, for reference).
//   SofaReadHereAgainstPlain  the second against the first in alternating turns: x_plain, the
//                    median of the turns' ratios, is the figure (a machine whose speed drifts
//                    weighs on both alike).
// Target: x_plain at most 1.25; SofaHrtfLoad minus SofaHrtfReadHere is the price of the child
// process.
#include "hrtf/VortaHrtf.h"

#include "TimedInTurns.h"

#include <benchmark/benchmark.h>
#include <netcdf.h>

#if VORTA_HAVE_MYSOFA
#include <mysofa.h>
#endif

#include <cstddef>
#include <fstream>
#include <vector>

namespace
{

char const* const kMitSofa = VORTA_MIT_KEMAR_FILE;

bool mitInstalled(benchmark::State& state)
{
    if (std::ifstream(kMitSofa).good())
        return true;
    state.SkipWithError("the MIT KEMAR set is not installed (Debian: libmysofa1)");
    return false;
}

std::size_t ncDimension(int ncid, char const* name)
{
    int id = 0;
    std::size_t length = 0;
    if (nc_inq_dimid(ncid, name, &id) != NC_NOERR || nc_inq_dimlen(ncid, id, &length) != NC_NOERR)
        return 0;
    return length;
}

bool ncRead(int ncid, char const* name, std::vector<double>& values)
{
    int id = 0;
    return nc_inq_varid(ncid, name, &id) == NC_NOERR && nc_get_var_double(ncid, id, values.data()) == NC_NOERR;
}

// The anchor's reading; false when the file could not be read.
bool readPlainNetCDF()
{
    int ncid = 0;
    if (nc_open(kMitSofa, NC_NOWRITE, &ncid) != NC_NOERR)
        return false;
    std::size_t const m = ncDimension(ncid, "M"), r = ncDimension(ncid, "R"), n = ncDimension(ncid, "N");
    std::vector<double> ir(m * r * n), delay(r), rate(1), positions(m * 3);
    bool const ok = ncRead(ncid, "Data.IR", ir) && ncRead(ncid, "Data.Delay", delay) &&
                    ncRead(ncid, "Data.SamplingRate", rate) && ncRead(ncid, "SourcePosition", positions);
    nc_close(ncid);
    benchmark::DoNotOptimize(ir.data());
    benchmark::DoNotOptimize(positions.data());
    return ok;
}

void SofaPlainNetCDF(benchmark::State& state)
{
    if (!mitInstalled(state))
        return;
    for (auto _ : state)
        if (!readPlainNetCDF())
        {
            state.SkipWithError("the file could not be read through netCDF");
            return;
        }
}
BENCHMARK(SofaPlainNetCDF)->Unit(benchmark::kMillisecond);

// The set whose SOFA reading runs in this process.
class SofaBenchSet : public Vorta::HrtfData
{
public:
    void LoadFromFile(zsp::String const& path) override { readSOFAHere(path); }
};

void SofaHrtfReadHere(benchmark::State& state)
{
    if (!mitInstalled(state))
        return;
    for (auto _ : state)
    {
        SofaBenchSet set;
        set.LoadFromFile(zsp::String(kMitSofa));
        benchmark::DoNotOptimize(set.GetNumPoints());
    }
}
BENCHMARK(SofaHrtfReadHere)->Unit(benchmark::kMillisecond);

void SofaReadHereAgainstPlain(benchmark::State& state)
{
    if (!mitInstalled(state))
        return;
    if (!readPlainNetCDF())
    {
        state.SkipWithError("the file could not be read through netCDF");
        return;
    }
    maxhostbench::timeInTurns(
        state,
        [] {
            SofaBenchSet set;
            set.LoadFromFile(zsp::String(kMitSofa));
            benchmark::DoNotOptimize(set.GetNumPoints());
        },
        [] { readPlainNetCDF(); }, 1, "x_plain", "plain");
}
BENCHMARK(SofaReadHereAgainstPlain)->Iterations(20)->Unit(benchmark::kMillisecond);

void SofaHrtfLoad(benchmark::State& state)
{
    if (!mitInstalled(state))
        return;
    for (auto _ : state)
    {
        Vorta::Hrtf const set{zsp::String(kMitSofa)};
        benchmark::DoNotOptimize(set.GetNumPoints());
    }
}
// The work is the child's: real time, not this process's CPU time.
BENCHMARK(SofaHrtfLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

#if VORTA_HAVE_MYSOFA
void SofaLibmysofa(benchmark::State& state)
{
    if (!mitInstalled(state))
        return;
    for (auto _ : state)
    {
        int error = 0;
        MYSOFA_HRTF* hrtf = mysofa_load(kMitSofa, &error);
        if (hrtf == nullptr || error != MYSOFA_OK)
        {
            state.SkipWithError("mysofa_load failed");
            return;
        }
        benchmark::DoNotOptimize(hrtf->DataIR.values);
        mysofa_free(hrtf);
    }
}
BENCHMARK(SofaLibmysofa)->Unit(benchmark::kMillisecond);
#endif

} // namespace
