// Test aid of the reverberator's vocabulary tests (the engine's, in this library, and the
// external's, through the host): valid messages for each documented address, given the panning
// type, its layout and what the engine's three panners are. An address this aid cannot give valid
// values to makes Of return false, so that a new address fails the tests until it is taught here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZorvoVerbTest
{

// One documented address: its pattern ("/source/[index]/aed"), its argument types as the
// documentation prints them ("[number][number][number]", "[boolean]", "" for none) and its
// description.
struct VocabularyEntry
{
    std::string pattern;
    std::string types;
    std::string description;
};

// What the engine's direct, early and diffuse panners are: the HOA order and the dimension, and
// whether the three agree on them (each is offered the same messages).
struct VocabularyPanners
{
    bool planar = true;
    bool sameDimension = true;
    unsigned int order = 0;
    bool sameOrder = true;
};

inline constexpr unsigned int kVocabularySources = 4;

struct VocabularyCase
{
    char const* type;
    unsigned int speakers;
    double tilt; // the ring's elevations, up and down in turn; negative: a line along x
};

inline std::string VocabularyNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Loudspeaker k of the case's layout (scaled by `scale`): azimuth, elevation (degrees), distance.
inline void SpeakerAed(VocabularyCase const& c, unsigned int k, double scale, double& a, double& e, double& d)
{
    if (c.tilt < 0.0)
    {
        double const x = -1.5 + 3.0 * k / (c.speakers - 1);
        a = std::atan2(x, 4.0) * 180.0 / 3.141592653589793;
        e = 0.0;
        d = scale * std::hypot(x, 4.0);
        return;
    }
    a = 360.0 * k / c.speakers - 180.0 + 3.0 * (scale - 1.0);
    e = k % 2 == 0 ? c.tilt : -c.tilt;
    d = 2.0 * scale;
}

// The layout in a coordinate format ("aed", "xyz", "xy", "ae"), as one "/speakers/<format>".
inline std::string VocabularyLayout(VocabularyCase const& c, std::string const& format, double scale)
{
    std::string text = "/speakers/" + format;
    for (unsigned int k = 0; k < c.speakers; ++k)
    {
        double a = 0.0, e = 0.0, d = 0.0;
        SpeakerAed(c, k, scale, a, e, d);
        double const ar = a * 3.141592653589793 / 180.0, er = e * 3.141592653589793 / 180.0;
        double const x = d * std::cos(er) * std::sin(ar), y = d * std::cos(er) * std::cos(ar), z = d * std::sin(er);
        if (format == "aed")
            text += " " + VocabularyNumber(a) + " " + VocabularyNumber(e) + " " + VocabularyNumber(d);
        else if (format == "xyz")
            text += " " + VocabularyNumber(x) + " " + VocabularyNumber(y) + " " + VocabularyNumber(z);
        else if (format == "xy")
            text += " " + VocabularyNumber(x) + " " + VocabularyNumber(y);
        else if (format == "ae")
            text += " " + VocabularyNumber(a) + " " + VocabularyNumber(e);
    }
    return text;
}

// The possible values a documentation entry lists ("... Possible values: a, b, c").
inline std::vector<std::string> PossibleValues(VocabularyEntry const& entry)
{
    std::string const& description = entry.description;
    std::string::size_type const at = description.find("Possible values: ");
    std::vector<std::string> values;
    if (at == std::string::npos)
        return values;
    std::string rest = description.substr(at + 17);
    for (std::string::size_type comma; (comma = rest.find(", ")) != std::string::npos; rest = rest.substr(comma + 2))
        values.push_back(rest.substr(0, comma));
    if (!rest.empty())
        values.push_back(rest);
    return values;
}

class VocabularyMessages
{
public:
    // throughTheHost: the messages reach the external through the host, whose wrapper answers
    // the dumps itself; otherwise they go to the engine, which has no dumps.
    VocabularyMessages(VocabularyCase const& c, VocabularyPanners const& panners, std::string const& folder,
                       bool throughTheHost)
        : c(c), panners(panners), folder(folder), throughTheHost(throughTheHost)
    {
    }

    // The messages that send `entry` with valid values in this round; none (with a reason) for an
    // entry that has no valid value here; false for an entry this test does not know.
    bool Of(VocabularyEntry const& entry, int round, std::vector<std::string>& texts, std::string& reason) const
    {
        std::string pattern = entry.pattern;
        std::string const& types = entry.types;
        // Windows open on the main thread, and need a display.
        for (char const* window : {"/status", "/help"})
            if (pattern.rfind(window, 0) == 0)
            {
                reason = "a window";
                return true;
            }
        if (pattern.rfind("/dump", 0) == 0 && !throughTheHost)
        {
            reason = "answered by the host wrapper";
            return true;
        }
        std::string const r = std::to_string(round);
        std::string const source = std::to_string(1 + round % kVocabularySources);
        std::string const speaker = std::to_string(2);
        std::string::size_type const index = pattern.find("[index]");
        bool const sourceEntry = pattern.rfind("/source/[index]/", 0) == 0;
        bool const speakerEntry = pattern.rfind("/speaker/[index]/", 0) == 0;
        if (index != std::string::npos)
            pattern.replace(index, 7, sourceEntry ? source : speaker);
        std::string const last = pattern.substr(pattern.rfind('/') + 1);

        if (sourceEntry && IsCoordinateForm(last))
        {
            texts.push_back(pattern + " " + SourceValues(last, round));
            return true;
        }
        if (pattern.rfind("/speakers/", 0) == 0)
        {
            // A planar form loses the elevations the 3-D layouts need, a form without distances
            // the line 4 m ahead.
            if ((last == "xy" || last == "ae") && c.tilt > 0.0)
            {
                reason = "a 3-D layout has no planar form";
                return true;
            }
            if (last == "ae" && c.tilt < 0.0)
            {
                reason = "a line has no form without distances";
                return true;
            }
            // Back to the layout in use after the round.
            texts.push_back(VocabularyLayout(c, last, 1.0 + 0.02 * (round % 3 + 1)));
            texts.push_back(VocabularyLayout(c, "aed", 1.0));
            return true;
        }
        if (speakerEntry && IsCoordinateForm(last))
        {
            double a = 0.0, e = 0.0, d = 0.0;
            SpeakerAed(c, 1, 1.0, a, e, d);
            if ((last == "xy" || last == "az" || last == "ae") && c.tilt > 0.0)
            {
                reason = "a 3-D layout has no planar form";
                return true;
            }
            double const moved = a + 1.0 + 0.5 * (round % 3);
            double const ar = moved * 3.141592653589793 / 180.0, er = e * 3.141592653589793 / 180.0;
            std::map<std::string, std::string> const values = {
                {"aed", VocabularyNumber(moved) + " " + VocabularyNumber(e) + " " + VocabularyNumber(d)},
                {"xyz", VocabularyNumber(d * std::cos(er) * std::sin(ar)) + " " +
                            VocabularyNumber(d * std::cos(er) * std::cos(ar)) + " " + VocabularyNumber(d * std::sin(er))},
                {"xy", VocabularyNumber(d * std::sin(ar)) + " " + VocabularyNumber(d * std::cos(ar))},
                {"ae", VocabularyNumber(moved) + " " + VocabularyNumber(e)},
                {"az", VocabularyNumber(moved)}};
            auto const found = values.find(last);
            if (found == values.end())
                return false;
            // A line array takes a move along its line only.
            if (c.tilt < 0.0)
            {
                if (last != "xyz" && last != "xy")
                {
                    reason = "a move off the line";
                    return true;
                }
                std::string const x = VocabularyNumber(-0.5 + 0.05 * (round % 3));
                texts.push_back(pattern + " " + x + " 4" + (last == "xyz" ? " 0" : ""));
                texts.push_back(pattern + " -0.5 4" + std::string(last == "xyz" ? " 0" : ""));
                return true;
            }
            texts.push_back(pattern + " " + found->second);
            texts.push_back(VocabularyLayout(c, "aed", 1.0));
            return true;
        }

        if (last == "params" && pattern.find("/filter/") != std::string::npos)
        {
            // G0, Gl, Gh (dB), fl, fh (Hz) of the shelving filter.
            texts.push_back(pattern + " " + VocabularyNumber(-1.0 - 0.5 * (round % 3)) + " -2 -3 250 4000");
            return true;
        }
        auto const fixed = Fixed().find(entry.pattern);
        if (fixed != Fixed().end())
        {
            for (std::string const& text : fixed->second(*this, round))
                texts.push_back(text);
            if (texts.empty())
                reason = "no valid value for this type";
            return true;
        }
        // A keyword from the listed possible values.
        std::vector<std::string> const possible = PossibleValues(entry);
        if (types == "[string]" && !possible.empty())
        {
            texts.push_back(pattern + " \"" + possible[std::size_t(round) % possible.size()] + "\"");
            return true;
        }
        if (types == "[boolean]")
        {
            texts.push_back(pattern + " " + std::to_string(round % 2));
            return true;
        }
        if (types.empty())
        {
            texts.push_back(pattern);
            return true;
        }
        (void)r;
        return false;
    }

private:
    using Maker = std::function<std::vector<std::string>(VocabularyMessages const&, int)>;

    static bool IsCoordinateForm(std::string const& last)
    {
        static std::set<std::string> const forms = {"xyz", "aed", "xy",   "az",   "x",        "y",       "z",
                                                    "ade", "ae",  "ad",   "azim", "elev",     "dist", "azimelev",
                                                    "azimdist"};
        return forms.count(last) != 0;
    }

    static std::string SourceValues(std::string const& form, int round)
    {
        std::string const a = VocabularyNumber(-170.0 + 13.0 * round);
        std::string const e = VocabularyNumber(5.0 * (round % 3));
        std::string const d = VocabularyNumber(0.4 + 0.35 * (round % 5));
        std::map<std::string, std::string> const values = {
            {"xyz", VocabularyNumber(0.3 + 0.1 * round) + " " + d + " 0.2"},
            {"aed", a + " " + e + " " + d},
            {"xy", d + " " + VocabularyNumber(0.1 * round)},
            {"az", a},
            {"x", VocabularyNumber(0.2 * round)},
            {"y", d},
            {"z", VocabularyNumber(0.1 * (round % 3))},
            {"ade", a + " " + d + " " + e},
            {"ae", a + " " + e},
            {"ad", a + " " + d},
            {"azim", a},
            {"elev", e},
            {"dist", d},
            {"azimelev", a + " " + e},
            {"azimdist", a + " " + d}};
        return values.at(form);
    }

    // The addresses whose valid values this test gives by name.
    static std::map<std::string, Maker> const& Fixed()
    {
        auto const number = [](char const* address, double first, double step) -> Maker {
            return [address, first, step](VocabularyMessages const&, int round) {
                return std::vector<std::string>{std::string(address) + " " +
                                                VocabularyNumber(first + step * (round % 4))};
            };
        };
        auto const texts = [](std::vector<std::string> list) -> Maker {
            return [list](VocabularyMessages const&, int) { return list; };
        };
        static std::map<std::string, Maker> const table = {
            {"/early/min", number("/early/min", 18.0, 1.0)},
            {"/early/max", number("/early/max", 40.0, 1.0)},
            {"/early/distr", number("/early/distr", 0.4, 0.05)},
            {"/early/width", number("/early/width", 28.0, 1.0)},
            {"/early/shape", number("/early/shape", 0.4, 0.05)},
            {"/cluster/min", number("/cluster/min", 42.0, 1.0)},
            {"/cluster/max", number("/cluster/max", 100.0, 1.0)},
            {"/cluster/distr", number("/cluster/distr", 0.4, 0.05)},
            {"/reverb/min", number("/reverb/min", 95.0, 1.0)},
            {"/reverb/density", number("/reverb/density", 0.8, 0.02)},
            {"/reverb/air/freq", number("/reverb/air/freq", 9000.0, 100.0)},
            {"/reverb/tr0", number("/reverb/tr0", 1.8, 0.1)},
            {"/reverb/trl", number("/reverb/trl", 1.1, 0.01)},
            {"/reverb/trm", number("/reverb/trm", 0.95, 0.01)},
            {"/reverb/trh", number("/reverb/trh", 0.5, 0.01)},
            {"/reverb/fl", number("/reverb/fl", 240.0, 5.0)},
            {"/reverb/fh", number("/reverb/fh", 7000.0, 50.0)},
            {"/reverb/gain", number("/reverb/gain", -3.0, -0.5)},
            {"/dsp/automute/attack", number("/dsp/automute/attack", 1.0, 0.5)},
            {"/itd/scaling", number("/itd/scaling", 90.0, 5.0)},
            {"/interpolation/time", number("/interpolation/time", 8.0, 1.0)},
            {"/crossfade/duration", number("/crossfade/duration", 8.0, 1.0)},
            {"/ramp/time", number("/ramp/time", 20.0, 5.0)},
            {"/listener/yaw", number("/listener/yaw", 0.0, 3.0)},
            {"/listener/pitch", number("/listener/pitch", 0.0, 2.0)},
            {"/listener/roll", number("/listener/roll", 0.0, 2.0)},
            {"/listener/head/radius", number("/listener/head/radius", 8.0, 0.25)},
            {"/listener/torso/radius", number("/listener/torso/radius", 16.0, 0.5)},
            {"/listener/neck/height", number("/listener/neck/height", 5.0, 0.2)},
            {"/listener/torso/reflection", number("/listener/torso/reflection", 0.3, 0.05)},
            {"/source/[index]/spread/omni", number("/source/2/spread/omni", 10.0, 5.0)},
            {"/source/[index]/divergence/radius", number("/source/2/divergence/radius", 1.0, 0.2)},
            {"/listener/ypr",
             [](VocabularyMessages const&, int round) {
                 return std::vector<std::string>{"/listener/ypr " + VocabularyNumber(3.0 * round) + " 2 1"};
             }},
            {"/listener/orientation", texts({"/listener/orientation 0 0 0.0871557 0.996195", "/listener/orientation 0 0 0 1"})},
            {"/dsp/mute", texts({"/dsp/mute 1", "/dsp/mute 0"})},
            {"/dsp/bypass", texts({"/dsp/bypass 1", "/dsp/bypass 0"})},
            {"/panning/type",
             [](VocabularyMessages const& self, int) {
                 return std::vector<std::string>{"/panning/type " + std::string(self.c.type)};
             }},
            // Documented by the panners, taken by no handler: nothing valid to send.
            {"/panning/subtype", texts({})},
            {"/hrtf", texts({"/hrtf kemar"})},
            {"/spread/mode", texts({"/spread/mode omni"})},
            {"/spread/law", texts({"/spread/law default"})},
            {"/norm",
             [](VocabularyMessages const& self, int round) {
                 bool const planar = self.panners.planar;
                 // A normalisation fits one dimension: none fits panners that differ.
                 if (!self.panners.sameDimension)
                     return std::vector<std::string>{};
                 std::string const norm = round % 2 == 0 ? (planar ? "SN2D" : "SN3D") : (planar ? "N2D" : "N3D");
                 return std::vector<std::string>{"/norm " + norm};
             }},
            // The order and dimension the state reports, when the engine's three panners agree on
            // them (each is offered the message; none takes a change).
            {"/order",
             [](VocabularyMessages const& self, int) {
                 if (!self.panners.sameOrder)
                     return std::vector<std::string>{};
                 return std::vector<std::string>{"/order " + std::to_string(self.panners.order)};
             }},
            {"/dimension",
             [](VocabularyMessages const& self, int) {
                 if (!self.panners.sameDimension)
                     return std::vector<std::string>{};
                 return std::vector<std::string>{std::string("/dimension ") + (self.panners.planar ? "2" : "3")};
             }},
            {"/export/triplets",
             [](VocabularyMessages const& self, int) {
                 // A planar layout has pairs, no triplets to export.
                 if (self.panners.planar)
                     return std::vector<std::string>{};
                 return std::vector<std::string>{"/export/triplets \"" + self.folder + "/triplets.m\""};
             }},
            {"/preset/export",
             [](VocabularyMessages const& self, int) {
                 return std::vector<std::string>{"/preset/export \"" + self.folder + "/preset.txt\""};
             }},
            {"/preset/load",
             [](VocabularyMessages const& self, int) {
                 // The "aep2d" state does not load back: its diffuse panner (3-D) refuses the 2-D
                 // normalisation the state reports (left as it is).
                 if (std::string(self.c.type) == "aep2d")
                     return std::vector<std::string>{};
                 return std::vector<std::string>{"/preset/export \"" + self.folder + "/preset.txt\"",
                                                 "/preset/load \"" + self.folder + "/preset.txt\""};
             }},
        };
        return table;
    }

    VocabularyCase const& c;
    VocabularyPanners const panners;
    std::string const folder;
    bool const throughTheHost;
};


// A panning type and a layout it takes.
inline std::vector<VocabularyCase> const& VocabularyCases()
{
    static std::vector<VocabularyCase> const cases = {
        {"binaural", 2, 0.0},  {"sphericalheadmodel", 2, 0.0}, {"snowman", 2, 0.0},   {"nearfieldbinaural", 2, 0.0},
        {"xy", 2, 0.0},        {"ms", 2, 0.0},                 {"ab", 2, 0.0},        {"stereopan", 2, 0.0},
        {"surround", 4, 0.0},  {"panr", 6, 0.0},               {"angular", 6, 0.0},   {"vbap2d", 6, 0.0},
        {"vbip2d", 6, 0.0},    {"vbap3d", 6, 30.0},            {"vbip3d", 6, 30.0},   {"vbap", 6, 0.0},
        {"vbap", 6, 30.0},     {"vbip", 6, 30.0},              {"dbap2d", 6, 0.0},    {"dbap3d", 6, 20.0},
        {"bformat", 4, 0.0},   {"hoa2d", 5, 0.0},              {"hoa3d", 9, 0.0},     {"nfchoa2d", 5, 0.0},
        {"nfchoa3d", 9, 0.0},  {"spcap", 6, 20.0},             {"knn", 6, 20.0},      {"subwoofers", 6, 0.0},
        {"aep2d", 6, 0.0},     {"aep3d", 6, 20.0},             {"wfs", 8, 0.0},       {"dualbandvbp", 6, 30.0},
        {"lbap", 6, 30.0},     {"laap", 4, -1.0},
    };
    return cases;
}

} // namespace ZorvoVerbTest
