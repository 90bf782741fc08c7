// Reading the MIT KEMAR HRTF set (710 measurements, 2 ears, 512 samples):
//   PlainNetCDF   the floor: open, nc_get_var_double of "Data.IR", "Data.Delay",
//                 "Data.SamplingRate" and "SourcePosition", close;
//   SofaReader    this reader as the HRTF loaders use it: the silent file test, then a
//                 SimpleFreeFieldHRIR validated, size-checked and read (impulse responses,
//                 delays, sampling rate, source positions);
//   Libmysofa     libmysofa's mysofa_load, a third-party reader (benchmark only).
// Target: SofaReader at most 1.25 times PlainNetCDF.
#include "SOFASimpleFreeFieldHRIR.h"

#include <benchmark/benchmark.h>
#include <netcdf.h>

#if ZORVO_HAVE_MYSOFA
#include <mysofa.h>
#endif

#include <cstddef>
#include <fstream>
#include <vector>

namespace
{
// The path comes in as a macro, so the build settings decide where the set is looked for.
char const* const kPath = SOFA_MIT_KEMAR_FILE;

// Turns a missing file into a reported skip. On false the caller must return before it enters its
// timing loop.
bool installed(benchmark::State& state)
{
    if (std::ifstream(kPath).good())
        return true;
    state.SkipWithError("the MIT KEMAR set is not installed (Debian: libmysofa1)");
    return false;
}

// Zero means that the dimension is missing or cannot be queried; it is not told apart from a
// dimension of length zero.
std::size_t dimension(int ncid, char const* name)
{
    int id = 0;
    std::size_t length = 0;
    if (nc_inq_dimid(ncid, name, &id) != NC_NOERR || nc_inq_dimlen(ncid, id, &length) != NC_NOERR)
        return 0;
    return length;
}

// nc_get_var_double writes the whole variable and is given no buffer size, so values must already
// hold at least as many elements as the variable has.
bool readVariable(int ncid, char const* name, std::vector<double>& values)
{
    int id = 0;
    return nc_inq_varid(ncid, name, &id) == NC_NOERR && nc_get_var_double(ncid, id, values.data()) == NC_NOERR;
}

void PlainNetCDF(benchmark::State& state)
{
    if (!installed(state))
        return;
    for (auto _ : state)
    {
        int ncid = 0;
        if (nc_open(kPath, NC_NOWRITE, &ncid) != NC_NOERR)
        {
            state.SkipWithError("nc_open failed");
            return;
        }
        std::size_t const m = dimension(ncid, "M");
        std::size_t const r = dimension(ncid, "R");
        std::size_t const n = dimension(ncid, "N");
        // Allocating and zero-filling the buffers is part of the timing, as it is in SofaReader,
        // which keeps the two comparable. With 710 measurements, 2 ears and 512 samples, ir holds
        // 727,040 doubles, about 5.8 MB, and positions 2,130.
        std::vector<double> ir(m * r * n);
        std::vector<double> delay(r);
        std::vector<double> rate(1);
        std::vector<double> positions(m * 3);
        // The chain stops at the first read that fails; the result is looked at only after
        // nc_close, so the file is closed either way.
        bool const ok = readVariable(ncid, "Data.IR", ir) && readVariable(ncid, "Data.Delay", delay) &&
                        readVariable(ncid, "Data.SamplingRate", rate) &&
                        readVariable(ncid, "SourcePosition", positions);
        nc_close(ncid);
        if (!ok)
            state.SkipWithError("a variable could not be read");
        // Makes the buffers count as used, so the compiler cannot drop the work that filled them.
        benchmark::DoNotOptimize(ir.data());
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(PlainNetCDF)->Unit(benchmark::kMillisecond);

void SofaReader(benchmark::State& state)
{
    if (!installed(state))
        return;
    for (auto _ : state)
    {
        // This test opens and validates the file, then lets it go. The constructor below opens it
        // again and IsValid repeats the validation, so an iteration pays for both twice.
        if (!sofa::IsValidSimpleFreeFieldHRIRFile(kPath))
        {
            state.SkipWithError("the file test failed");
            return;
        }
        sofa::SimpleFreeFieldHRIR const file(kPath);
        file.IsValid();
        file.EnsureDeclaredDataFits();
        std::size_t const m = file.GetNumMeasurements();
        std::size_t const r = file.GetNumReceivers();
        std::size_t const n = file.GetNumDataSamples();
        std::vector<double> ir(m * r * n);
        // Sized for the larger of the two shapes the delays may have: (1, R) is tried first and
        // needs 2 values for this set, (M, R) would need 1,420.
        std::vector<double> delay(m * r);
        std::vector<double> positions(m * 3);
        double rate = 0.0;
        bool const ok = file.GetDataIR(ir.data(), m, r, n) &&
                        (file.GetDataDelay(delay.data(), 1, r) || file.GetDataDelay(delay.data(), m, r)) &&
                        file.GetSamplingRate(rate) && file.GetSourcePosition(positions.data(), m, 3);
        if (!ok)
            state.SkipWithError("a variable could not be read");
        benchmark::DoNotOptimize(ir.data());
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(SofaReader)->Unit(benchmark::kMillisecond);

// The part of SofaReader that reads no values: the file test alone (open, validate, close).
void SofaFileTest(benchmark::State& state)
{
    if (!installed(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(sofa::IsValidSimpleFreeFieldHRIRFile(kPath));
}
BENCHMARK(SofaFileTest)->Unit(benchmark::kMillisecond);

#if ZORVO_HAVE_MYSOFA
void Libmysofa(benchmark::State& state)
{
    if (!installed(state))
        return;
    for (auto _ : state)
    {
        int error = 0;
        MYSOFA_HRTF* hrtf = mysofa_load(kPath, &error);
        // A failed load can show in the pointer or in the error code, so both are tested.
        if (hrtf == nullptr || error != MYSOFA_OK)
        {
            state.SkipWithError("mysofa_load failed");
            return;
        }
        // libmysofa keeps its values as float, whereas the other readers fill buffers of double,
        // so the times do not cover the same amount of memory.
        benchmark::DoNotOptimize(hrtf->DataIR.values);
        // Freed inside the timed loop, just as the vectors of the other benchmarks are released in
        // each iteration.
        mysofa_free(hrtf);
    }
}
BENCHMARK(Libmysofa)->Unit(benchmark::kMillisecond);
#endif

} // namespace
