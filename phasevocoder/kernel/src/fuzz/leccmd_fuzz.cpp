// libFuzzer target: argument vectors through the pre-scan, the option parser and the parameter
// check. The input is the vector, one word per line. Only the kernel's exceptions may leave, and
// the Globals must always be destroyable. Break-point file names of the seeds point into
// phasevocoder/kernel/src/fuzz/files (the fuzzer runs from the repository root).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "leccmd/checkpar.h"
#include "leccmd/leccmd.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tmx_internal::l_quiet = 1;
    std::vector<std::string> words{"tmx"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 256; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            words.push_back(word);
            word.clear();
        } else if (c != '\0') {
            word += c;
        }
    }
    if (!word.empty() && words.size() < 256) words.push_back(word);
    std::vector<const char*> argv;
    bool logfile = false;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
        // The pre-scan opens the "-logfile" file for appending: never let the fuzzer create files.
        logfile = logfile || w.compare(0, 8, "-logfile") == 0;
    }
    const int argc = static_cast<int>(argv.size());
    try {
        if (!logfile) leccmd_initverb(argc, argv.data());
        Globals globals(0, nullptr);
        const bool infoOnly = size > 0 && (data[0] & 1) != 0;
        if (!leccmd(argc, argv.data(), &globals, infoOnly)) checkpar(&globals);
    } catch (const tmx_2_99_122::TMXError&) {
    }
    tmx_internal::l_quiet = 1;
    return 0;
}
