// Option parse cost per word: leccmd + checkpar on the vector the transposition API writes and on a
// 200-word command line, against glibc's getopt_long over the same words in the same run.

#include <benchmark/benchmark.h>
#include <getopt.h>

#include <memory>
#include <string>
#include <vector>

#include "leccmd/checkpar.h"
#include "leccmd/leccmd.h"
#include "tmx/messages.h"

namespace {

// The transposition API's vector (its builder's option list), without the pre-scan options.
std::vector<std::string> apiVector() {
    return {"tmx", "-Afft", "-Z", "-Imem", "-nmt", "-numC", "2", "-M2048", "-N4096", "-P1", "-D1", "-R44100",
            "-H44100", "-icps", "-resM", "1200", "-resS", "90", "-trans", "200", "-transke", "-100", "-transmo",
            "1", "-shape", "0", "-Vuf", "@2@", "-tr_filt", "0.5", "-sh_ovmod", "2", "-vu_remix", "@3@,@4@",
            "-vu_res", "1", "-vu_errlev", "@5@", "-td_ampfac", "@6@", "-td_relax", "@7@", "-td_relaxto", "@8@",
            "-envwarp", "@9@", "-oversamp", "8.000000/4.000000,,12.000000", "--"};
}

// A long command line: the API's options (each with its value) repeated to 200 words, the output
// name last.
std::vector<std::string> longVector() {
    const std::vector<std::string> base = apiVector();
    std::vector<std::string> words{"tmx"};
    while (words.size() < 199) {
        for (std::size_t i = 1; i + 1 < base.size() && words.size() < 199; ++i) words.push_back(base[i]);
    }
    // The last option must not lose its value: end on a flag without one.
    words.back() = "-Z";
    words.push_back("--");
    return words;
}

void parseAndCheck(benchmark::State& state, const std::vector<std::string>& words) {
    tmx_internal::l_quiet = 1;
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    // The records are built and destroyed by the kernel start around the parse: not timed here.
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Globals>(0, nullptr);
        state.ResumeTiming();
        if (!leccmd(static_cast<int>(argv.size()), argv.data(), g.get(), false)) checkpar(g.get());
        benchmark::DoNotOptimize(g->params.outputName);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size() - 1));
}

// getopt_long over the same words: every word that starts with "-" is a long option with an
// optional value (long-only mode, so single-letter words are matched by name too).
void getoptAnchor(benchmark::State& state, const std::vector<std::string>& words) {
    std::vector<std::string> names;
    for (const std::string& w : words)
        if (w.size() > 1 && w[0] == '-' && w != "--") names.push_back(w.substr(1));
    std::vector<option> options;
    for (const std::string& n : names) options.push_back({n.c_str(), optional_argument, nullptr, 1});
    options.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> copies = words;
    for (auto _ : state) {
        std::vector<char*> argv;
        for (std::string& w : copies) argv.push_back(w.data());
        argv.push_back(nullptr);
        optind = 0;
        opterr = 0;
        int count = 0;
        while (getopt_long_only(static_cast<int>(copies.size()), argv.data(), "", options.data(), nullptr) != -1)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size() - 1));
}

void BM_LeccmdApiVector(benchmark::State& s) { parseAndCheck(s, apiVector()); }
void BM_GetoptApiVector(benchmark::State& s) { getoptAnchor(s, apiVector()); }
void BM_Leccmd200Words(benchmark::State& s) { parseAndCheck(s, longVector()); }
void BM_Getopt200Words(benchmark::State& s) { getoptAnchor(s, longVector()); }

BENCHMARK(BM_LeccmdApiVector);
BENCHMARK(BM_GetoptApiVector);
BENCHMARK(BM_Leccmd200Words);
BENCHMARK(BM_Getopt200Words);

}  // namespace
