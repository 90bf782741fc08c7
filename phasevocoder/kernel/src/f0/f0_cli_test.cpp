// The f0 command as a user meets it: spectra written to a file, result lines on standard output,
// the usage text and the exit statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "OutsideFileCases.h"
#include "testsupport/tempfile.h"

namespace {

struct F0CliResult {
    int status;
    std::string out;
};

F0CliResult f0CliRun(const std::string& args, bool withErrors) {
    const std::string command =
        std::string(ZORVO_BINARY_DIR) + "/bin/f0 " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(command.c_str(), "r");
    F0CliResult r{-1, ""};
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// n spectra of 513 bins: a Hann-windowed 10-harmonic tone of f0 Hz at 16 kHz, by direct DFT.
std::string f0CliSpectra(double f0, int n) {
    const int N = 1024;
    std::vector<double> x(N);
    for (int i = 0; i < N; ++i) {
        double v = 0;
        for (int h = 1; h <= 10; ++h) v += std::pow(0.8, h - 1) * std::sin(2 * M_PI * f0 * h * i / 16000.0);
        x[static_cast<std::size_t>(i)] = v * (0.5 - 0.5 * std::cos(2 * M_PI * i / N));
    }
    std::vector<float> s(513);
    for (int k = 0; k <= 512; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < N; ++i) {
            re += x[std::size_t(i)] * std::cos(2 * M_PI * k * i / N);
            im -= x[std::size_t(i)] * std::sin(2 * M_PI * k * i / N);
        }
        s[std::size_t(k)] = static_cast<float>(std::hypot(re, im));
    }
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes.append(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(float));
    return bytes;
}

}  // namespace

TEST(F0Command, ResultLinesUsageAndStatuses) {
    const pvtest::TempFile spectra(f0CliSpectra(220, 3), ".raw");
    // Three spectra, 256 points apart at 16 kHz: one line each with the time and the f0.
    const F0CliResult r = f0CliRun("-fe16000 -t513 -i256 -fm50 -fM1000 -oi" + std::string(spectra.c_str()), false);
    EXPECT_EQ(r.status, 0);
    double t[3], f[3];
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %lf %lf %lf %lf", &t[0], &f[0], &t[1], &f[1], &t[2], &f[2]), 6)
        << r.out;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(t[i], i * 256 / 16000.0);
        EXPECT_NEAR(f[i], 220.0, 2.2);
    }
    // From the second spectrum, long lines, spectra read from standard input.
    const F0CliResult l =
        f0CliRun("-fe16000 -t513 -i256 -fM1000 -b2 -e2 -L < " + std::string(spectra.c_str()), false);
    EXPECT_EQ(l.status, 0);
    double tl, fl, score, ampl, coeff;
    ASSERT_EQ(std::sscanf(l.out.c_str(), "%lf %lf %lf %lf %lf", &tl, &fl, &score, &ampl, &coeff), 5) << l.out;
    EXPECT_DOUBLE_EQ(tl, 0.016);
    EXPECT_NEAR(fl, 220.0, 2.2);
    EXPECT_EQ(l.out.find('\n'), l.out.size() - 1);
    // The debug flag writes the spectrum, histogram and score files in the working folder and the
    // result table on the error stream.
    const std::filesystem::path folder = std::filesystem::path(spectra.c_str()).parent_path() /
                                         ("f0-debug-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const F0CliResult dbg = f0CliRun("-h >/dev/null 2>&1; cd " + folder.string() + " && " + ZORVO_BINARY_DIR +
                                         "/bin/f0 -fe16000 -t513 -fM1000 -e1 -d -oi" + spectra.c_str(),
                                     true);
    EXPECT_EQ(dbg.status, 0);
    EXPECT_NE(dbg.out.find("num score 0"), std::string::npos);
    EXPECT_NE(dbg.out.find("nb points histo = "), std::string::npos);
    for (const char* file : {"FFT.g", "HISTO.g", "SCOREi.g", "SCOREp.g"})
        EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
    EXPECT_GT(std::filesystem::file_size(folder / "HISTO.g"), 0u);
    std::filesystem::remove_all(folder);
    // Usage: status 0; a bad letter, an unopenable file or an over-long name: status 255 (-1).
    const F0CliResult usage = f0CliRun("", true);
    EXPECT_EQ(usage.status, 0);
    EXPECT_NE(usage.out.find("usage: f0  -[hdvo[io]f[emMd]tiNbes[pnmh]njlFUpPL]"), std::string::npos);
    const F0CliResult bad = f0CliRun("-q", true);
    EXPECT_EQ(bad.status, 255);
    EXPECT_EQ(bad.out, "erreur: mauvais argument -q\n");
    EXPECT_EQ(f0CliRun("-t513 -oi/nonexistent/spectra.raw", false).status, 255);
    EXPECT_EQ(f0CliRun("-t513 -oi" + std::string(700, 'x'), false).status, 255);
    // A result file (-oo) that is a named pipe no program reads is not waited for.
    const std::filesystem::path pipe =
        std::filesystem::path(spectra.c_str()).parent_path() / ("f0-pipe-" + std::to_string(::getpid()));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const F0CliResult piped = f0CliRun("-fe16000 -t513 -oi" + std::string(spectra.c_str()) + " -oo" + pipe.string(), true);
    std::filesystem::remove(pipe);
    EXPECT_EQ(piped.status, 255);
    EXPECT_NE(piped.out.find("erreur d'ouverture du fichier resulti '" + pipe.string() + "'"), std::string::npos)
        << piped.out;
    // Parameters that cannot size the estimator.
    for (const char* args : {"-t513 -fm0", "-t513 -fe1e-32", "-t513 -F1e30", "-t2", "-t513 -l2", "-t513 -j0"})
        EXPECT_EQ(f0CliRun(std::string(args) + " -oi" + spectra.c_str(), false).status, 255) << args;
}

// The spectra file (-oi) refuses the neighbours of a real file name with status 255 and one line
// that names the file and its fault, within a memory limit and without waiting on a fifo.
TEST(F0Command, OutsideFilesThatAreNoRegularFileWithinTheLimitAreRefused) {
    std::string folder = (std::filesystem::temp_directory_path() / "f0-outside-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::vector<maxhosttest::OutsideFileCase> cases =
        maxhosttest::makeOutsideFileCases(folder, "spectra.fft", outside::formats::F0Spectra.maxBytes);
    cases.push_back({"the device itself", "/dev/zero", "is a character device, not a file"});
    for (const maxhosttest::OutsideFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        const maxhosttest::Result r =
            maxhosttest::runWithin(folder, ZORVO_BINARY_DIR "/bin/f0", {"-fe16000", "-t513", "-oi" + c.path}, 512);
        EXPECT_EQ(r.status, 255) << r.err;
        const std::string line = "erreur d'ouverture du fichier " + c.path + ": \"" + c.path + "\" " + c.fault;
        std::istringstream err(r.err);
        int naming = 0, refusing = 0;
        for (std::string text; std::getline(err, text);) {
            naming += text.find(c.path) != std::string::npos;
            refusing += text.rfind(line, 0) == 0;
        }
        EXPECT_EQ(naming, 1) << r.err;
        EXPECT_EQ(refusing, 1) << line << "\n" << r.err;
    }
    std::filesystem::remove_all(folder);
}
