// Seeded random scripts of an older external's vocabulary, for the tests that run it in maxhost
// --threaded: every attribute the object itself lists in its "dump" reply (so a new attribute is
// sent too), with values of the count and kind it reported, mixed with the messages the test
// gives. The dump reply is "list name values , name values , ..." out of the dump outlet.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace legacystress {

struct Attribute {
    std::string name;
    std::vector<std::string> values;  // as the dump printed them
};

// The words of a line of maxhost output, a quoted word kept with its quotes.
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The attributes of the first "list" reply of the dump outlet in maxhost's output, but those
// whose name is in `leftOut`.
inline std::vector<Attribute> ParseDump(const std::string& out, long outlet, const std::set<std::string>& leftOut) {
    const std::string prefix = "outlet " + std::to_string(outlet) + ": list ";
    std::istringstream lines(out);
    std::string line;
    std::vector<Attribute> attributes;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        Attribute current;
        for (const std::string& word : Words(line.substr(prefix.size()))) {
            if (word == "\",\"") {
                if (!current.name.empty() && leftOut.count(current.name) == 0) attributes.push_back(current);
                current = Attribute();
            } else if (current.name.empty()) {
                current.name = word;
            } else {
                current.values.push_back(word);
            }
        }
        break;
    }
    return attributes;
}

class Generator {
public:
    Generator(std::vector<Attribute> attributes, unsigned seed) : attributes_(std::move(attributes)), random_(seed) {}

    bool Empty() const { return attributes_.empty(); }

    // One attribute set as a message of its name: each number moved around its dumped value
    // (a flag 0 or 1 stays a flag, a whole number stays whole and not negative), each symbol kept.
    std::string AttributeLine() {
        const Attribute& a = attributes_[Uniform(attributes_.size())];
        std::string text = a.name;
        for (const std::string& value : a.values) {
            text += ' ';
            text += Vary(value);
        }
        return text;
    }

    std::size_t Uniform(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    double Between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    std::string Number(double value) const {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value);
        return text;
    }
    // A number of a float's form (with a point), so that the host sends a float atom.
    std::string Float(double value) const {
        std::string text = Number(value);
        if (text.find_first_of(".en") == std::string::npos) text += ".";
        return text;
    }
    // A position "aed" azimuth elevation distance.
    std::string Aed() { return Float(Between(-180, 180)) + " " + Float(Between(-30, 60)) + " " + Float(Between(0.5, 5)); }
    template <typename T>
    const T& Pick(const std::vector<T>& items) { return items[Uniform(items.size())]; }

private:
    std::string Vary(const std::string& value) {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number)) return value;
        if (value.find_first_of(".e") == std::string::npos) {
            if (number == 0 || number == 1) return std::to_string(Uniform(2));
            const long low = std::max(1L, static_cast<long>(number) - 2);
            return std::to_string(low + static_cast<long>(Uniform(5)));
        }
        return Float(number * Between(0.5, 1.5) + Between(-0.25, 0.25));
    }

    std::vector<Attribute> attributes_;
    std::mt19937 random_;
};

}  // namespace legacystress
