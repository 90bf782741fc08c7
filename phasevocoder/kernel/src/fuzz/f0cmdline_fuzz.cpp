// libFuzzer target: the f0 command's command line (one word per line: letters, glued values,
// over-long names), then the parameter check and the sizing it allows. Only the command line's
// stops (KernelExit, with status 0 or -1) may leave; nothing is opened.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "f0/f0_estimator.h"
#include "tmx/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    std::vector<std::string> words{"f0"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        const char ch = static_cast<char>(data[i]);
        if (ch == '\n') {
            words.push_back(word);
            word.clear();
        } else if (ch != '\0') {
            word += ch;
        }
    }
    if (!word.empty() && words.size() < 64) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ZorvoF0::F0Config c;
    c.diagnostics = sink;
    try {
        c.lecture_ligne_commande(static_cast<int>(argv.size()), argv.data());
        if (!ZorvoF0::f0_front_end_check(c)) {
            c.complete_initialisations();
            c.f0_alloc();
        }
    } catch (const tmx_2_99_122::KernelExit& e) {
        if (e.getCode() != 0 && e.getCode() != -1) __builtin_trap();
    }
    return 0;
}
