#pragma once
// Parsing argument vectors in tests: the vector is kept alive beside the Globals, since options
// store pointers into it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "leccmd/leccmd.h"
#include "testsupport/capture.h"
#include "tmx/exceptions.h"

namespace pvtest {

struct Parsed {
    std::vector<std::string> words;
    std::vector<const char*> argv;
    std::unique_ptr<Globals> g = std::make_unique<Globals>(0, nullptr);
    bool result = false;
};

// Parses "tmx" followed by the words; the caller checks for exceptions.
inline std::unique_ptr<Parsed> parseWords(const std::vector<std::string>& words, bool infoOnly = false) {
    auto p = std::make_unique<Parsed>();
    p->words.push_back("tmx");
    p->words.insert(p->words.end(), words.begin(), words.end());
    for (const std::string& w : p->words) p->argv.push_back(w.c_str());
    p->result = leccmd(static_cast<int>(p->argv.size()), p->argv.data(), p->g.get(), infoOnly);
    return p;
}

// The error a vector raises, as "kind code: text"; "(none)" when it parses.
inline std::string parseError(const std::vector<std::string>& words) {
    try {
        parseWords(words);
    } catch (const tmx_2_99_122::TMXError& e) {
        return std::to_string(e.getType()) + " " + std::to_string(e.getCode()) + ": " + e.what();
    }
    return "(none)";
}

inline std::string paramError(const std::string& place, const std::string& text) {
    return "19 -1: Tramel::Parameter Error::" + place + text;
}
inline std::string unknownFlagError(const std::string& word) {
    return paramError("leccmd::\n", "leccmd:unknownflag : " + word + "\n\n");
}
inline std::string missingError(const std::string& option) {
    return paramError("leccmd::\n", "leccmd:parametermissing " + option);
}

}  // namespace pvtest
