// SOFA files for the HRTF set tests: a CDL text written from a few parameters, compiled by ncgen
// (netCDF-4 unless asked) into a file of a temporary folder removed when the test program ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Vorta::sofatest
{

struct SofaFixture
{
    bool sos = false; // SimpleFreeFieldSOS with "Data.SOS", else SimpleFreeFieldHRIR
    std::string conventions;  // "SOFAConventions"; empty: the convention's own name
    unsigned long m = 3, r = 2, n = 4;
    bool delayPerMeasurement = false;    // Data.Delay (M, R), else (I, R)
    std::vector<double> delays{0.0, 0.0}; // its values, row by row
    std::vector<double> listener{0.0, 0.0, 0.0};
    bool listenerPerMeasurement = false; // ListenerPosition (M, C) repeating `listener`
    std::string sourceType = "spherical";
    std::string sourceUnits = "degree, degree, metre";
    std::vector<double> sources; // M × 3; empty: azimuths 0, 10, 20, ... at 1.2 m
    double samplerate = 48000.0;
    bool withData = true; // false: Data and SourcePosition hold fill values (huge sets)
    bool dataWritten = true; // false: only the data variable is declared and never written
    std::string dataFillValue; // CDL text of the data variable's "_FillValue"; empty: none
    std::vector<std::string> withoutAttributes; // global attributes left out ("DatabaseName")
    double sosGain = 1.0; // b0 of every SOS section (a gain per section)
    std::vector<double> data; // M × R × N values given (a set of measured shape); empty: the pattern

    // Data value k (k = (m·R + r)·N + i): a pattern that a reader cannot get right by chance,
    // within the limit of taps (-17 to 980); SOS rows are identity sections instead.
    static double Value(unsigned long k) { return 0.25 * static_cast<double>(k % 3989) - 17.0; }
};

inline std::string ToCdl(SofaFixture const& f)
{
    std::ostringstream c;
    c.imbue(std::locale::classic());
    c.precision(17);
    auto list = [&](std::vector<double> const& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            c << (i ? ", " : "") << values[i];
    };
    std::string const data = f.sos ? "Data.SOS" : "Data.IR";
    c << "netcdf fixture {\ndimensions:\n\tI = 1 ;\n\tC = 3 ;\n\tR = " << f.r << " ;\n\tE = 1 ;\n\tN = " << f.n
      << " ;\n\tM = " << f.m << " ;\nvariables:\n";
    c << "\tdouble ListenerPosition(" << (f.listenerPerMeasurement ? "M" : "I")
      << ", C) ;\n\t\tListenerPosition:Type = \"cartesian\" ;\n\t\tListenerPosition:Units = \"metre\" ;\n";
    c << "\tdouble ListenerUp(I, C) ;\n\tdouble ListenerView(I, C) ;\n\t\tListenerView:Type = \"cartesian\" ;\n"
         "\t\tListenerView:Units = \"metre\" ;\n";
    c << "\tdouble ReceiverPosition(R, C, I) ;\n\t\tReceiverPosition:Type = \"cartesian\" ;\n"
         "\t\tReceiverPosition:Units = \"metre\" ;\n";
    c << "\tdouble SourcePosition(M, C) ;\n\t\tSourcePosition:Type = \"" << f.sourceType
      << "\" ;\n\t\tSourcePosition:Units = \"" << f.sourceUnits << "\" ;\n";
    c << "\tdouble EmitterPosition(E, C, I) ;\n\t\tEmitterPosition:Type = \"cartesian\" ;\n"
         "\t\tEmitterPosition:Units = \"metre\" ;\n";
    c << "\tdouble " << data << "(M, R, N) ;\n";
    if (!f.dataFillValue.empty())
        c << "\t\t" << data << ":_FillValue = " << f.dataFillValue << " ;\n";
    c << "\tdouble Data.SamplingRate(I) ;\n\t\tData.SamplingRate:Units = \"hertz\" ;\n";
    c << "\tdouble Data.Delay(" << (f.delayPerMeasurement ? "M" : "I") << ", R) ;\n";
    std::string const conventions =
        !f.conventions.empty() ? f.conventions : (f.sos ? "SimpleFreeFieldSOS" : "SimpleFreeFieldHRIR");
    c << "\n// global attributes:\n\t\t:Conventions = \"SOFA\" ;\n\t\t:Version = \"1.0\" ;\n"
         "\t\t:SOFAConventions = \""
      << conventions
      << "\" ;\n\t\t:SOFAConventionsVersion = \"1.0\" ;\n\t\t:APIName = \"test fixture\" ;\n"
         "\t\t:APIVersion = \"1.0\" ;\n\t\t:AuthorContact = \"nobody\" ;\n\t\t:Organization = \"fixtures\" ;\n"
         "\t\t:License = \"none\" ;\n\t\t:DataType = \""
      << (f.sos ? "SOS" : "FIR")
      << "\" ;\n\t\t:RoomType = \"free field\" ;\n\t\t:DateCreated = \"2026-01-01 00:00:00\" ;\n"
         "\t\t:DateModified = \"2026-01-02 00:00:00\" ;\n\t\t:Title = \"test set\" ;\n"
         "\t\t:DatabaseName = \"fixtures\" ;\n\t\t:ListenerShortName = \"dummy\" ;\n\t\t:NumericNote = 7 ;\n";
    c << "data:\n\n ListenerPosition = ";
    std::vector<double> listener;
    for (unsigned long i = 0; i < (f.listenerPerMeasurement ? f.m : 1); ++i)
        listener.insert(listener.end(), f.listener.begin(), f.listener.end());
    list(listener);
    c << " ;\n\n ListenerUp = 0, 0, 1 ;\n\n ListenerView = 1, 0, 0 ;\n\n ReceiverPosition = ";
    std::vector<double> receivers;
    for (unsigned long i = 0; i < f.r; ++i)
        receivers.insert(receivers.end(), {0.0, i % 2 ? -0.09 : 0.09, 0.0});
    list(receivers);
    c << " ;\n\n EmitterPosition = 0, 0, 0 ;\n\n Data.SamplingRate = " << f.samplerate << " ;\n\n Data.Delay = ";
    list(f.delays);
    c << " ;\n";
    if (f.withData)
    {
        c << "\n SourcePosition = ";
        if (!f.sources.empty())
            list(f.sources);
        else
            for (unsigned long i = 0; i < f.m; ++i)
                c << (i ? ", " : "") << (10.0 * static_cast<double>(i % 36)) << ", "
                  << (5.0 * static_cast<double>(i / 36 % 10)) << ", 1.2";
        c << " ;\n";
    }
    if (f.withData && f.dataWritten)
    {
        c << "\n " << data << " = ";
        unsigned long const total = f.m * f.r * f.n;
        for (unsigned long k = 0; k < total; ++k)
        {
            double const v = k < f.data.size() ? f.data[k]
                             : f.sos       ? (k % 6 == 0 ? f.sosGain : k % 6 == 3 ? 1.0 : 0.0)
                                           : SofaFixture::Value(k);
            c << (k ? (k % 16 ? ", " : ",\n  ") : "") << v;
        }
        c << " ;\n";
    }
    c << "}\n";
    std::string cdl = c.str();
    for (std::string const& name : f.withoutAttributes)
    {
        std::size_t const at = cdl.find("\t\t:" + name + " = ");
        if (at != std::string::npos)
            cdl.erase(at, cdl.find('\n', at) + 1 - at);
    }
    return cdl;
}

inline std::filesystem::path const& FixtureFolder()
{
    static std::filesystem::path const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorta-sofa-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made == nullptr)
            std::abort();
        static struct Cleanup
        {
            std::filesystem::path path;
            pid_t owner;
            ~Cleanup()
            {
                if (getpid() != owner)
                    return;
                std::error_code error;
                std::filesystem::remove_all(path, error);
            }
        } cleanup{made, getpid()};
        return std::filesystem::path(made);
    }();
    return folder;
}

// The compiled file's path (extension ".sofa" unless given; kind "nc4" unless given, as ncgen's
// -k names it); the test fails when ncgen does.
inline std::string CompileSofa(std::string const& cdl, std::string const& extension = ".sofa",
                               std::string const& kind = "nc4")
{
    static int counter = 0;
    std::string const stem = (FixtureFolder() / ("set" + std::to_string(++counter))).string();
    {
        std::ofstream out(stem + ".cdl");
        out << cdl;
    }
    std::string const output = stem + extension;
    std::vector<std::string> args{VORTA_NCGEN, "-k", kind, "-o", output, stem + ".cdl"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid)
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(status, 0) << "ncgen failed";
    return output;
}

inline std::string CompileSofa(SofaFixture const& fixture, std::string const& extension = ".sofa")
{
    return CompileSofa(ToCdl(fixture), extension);
}

// The message of the exception a load throws, or "(no exception)".
inline std::string RefusalOf(std::function<void()> const& load)
{
    try
    {
        load();
    }
    catch (std::exception const& e)
    {
        return e.what();
    }
    return "(no exception)";
}

inline std::string Quoted(std::string const& path) { return "\"" + path + "\""; }

} // namespace Vorta::sofatest
