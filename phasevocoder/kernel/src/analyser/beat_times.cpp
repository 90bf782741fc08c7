/*
 * Splits a text into words line by line and converts each to a double, so the list stays finite
 * and strictly increasing even when a fault ends the reading early.
 */
#include "analyser/beat_times.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

BeatTimesStatus parseBeatTimes(std::istream& in, std::vector<double>& times) {
    times.clear();
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        std::string word;
        while (words >> word) {
            std::istringstream number(word);
            number.imbue(std::locale::classic());
            double t;
            // Requiring eof() makes the number use up its whole word, so "1.5x" is refused.
            if (!(number >> t) || !number.eof()) return BeatTimesStatus::kNotANumber;
            // The first time has no predecessor and may be negative.
            if (!std::isfinite(t) || (!times.empty() && !(t > times.back()))) return BeatTimesStatus::kNotIncreasing;
            times.push_back(t);
        }
    }
    return BeatTimesStatus::kOk;
}
