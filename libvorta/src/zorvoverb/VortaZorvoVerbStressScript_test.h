// Seeded random scripts of the reverberator's whole vocabulary, for the tests that run it under
// threads: the addresses come from the engine's own documentation and from its panners' (one
// panner per panning type of the script), so a newly documented message is sent too. Every
// message is text ("/source/2/aed 30 10 2"), as a patch or maxhost sends it.
#pragma once

#include "zorvoverb/VortaZorvoVerb.h"

#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ZorvoVerbStress
{

// Panning types a script switches between: tables of every kind (vector-base, ambisonic, near-field,
// distance-based, nearest-neighbour) and a binaural model, all cheap enough to prepare often.
inline std::vector<std::string> const& PanningTypes()
{
    static std::vector<std::string> const types{"vbap", "hoa2d", "hoa3d", "aep3d", "dbap3d", "nfchoa3d",
                                                "knn", "vbip", "sphericalheadmodel"};
    return types;
}

struct Address
{
    std::string pattern; // "/source/[index]/aed"
    std::string types;   // "[number][number][number]"
    std::vector<std::string> choices; // the "Possible values" of a string argument
};

// Addresses the script leaves to the host or to dedicated lines: the dump and the windows are
// the wrapper's, file loads need files, "/panning/type" is chosen from PanningTypes.
inline bool LeftOut(std::string const& pattern)
{
    for (char const* prefix : {"/dump", "/status", "/help", "/preset", "/exportref", "/hrtf", "/load",
                               "/nearfield/file", "/panning/type", "/dsp/post", "/post/doc"})
        if (pattern.rfind(prefix, 0) == 0)
            return true;
    return false;
}

inline std::vector<std::string> PossibleValues(std::string const& description)
{
    std::vector<std::string> values;
    std::string const marker = "Possible values: ";
    std::size_t start = description.find(marker);
    if (start == std::string::npos)
        return values;
    start += marker.size();
    while (start < description.size())
    {
        std::size_t end = description.find(", ", start);
        std::string value = description.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A value with a blank cannot be sent as one word.
        if (!value.empty() && value.find(' ') == std::string::npos)
            values.push_back(value);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return values;
}

// Every address documented by an engine of that configuration and by its panners of every
// type of PanningTypes (switched to with no audio running; a binaural type, which a layout of
// more than two loudspeakers refuses, in a two-loudspeaker engine), once each.
inline std::vector<Address> Vocabulary(unsigned int sources, unsigned int speakers)
{
    Vorta::ZorvoVerb engine(8);
    engine.Configure(48000.0, 64, sources, speakers);
    Vorta::ZorvoVerb stereo(8);
    stereo.Configure(48000.0, 64, sources, 2);
    std::vector<Address> addresses;
    std::set<std::string> seen;
    auto add = [&](zsp::OscDocumentation const& documentation) {
        for (unsigned long i = 0; i < documentation.GetNumEntries(); ++i)
        {
            zsp::OscDocumentation::Entry const& entry = documentation.GetEntry(i);
            std::string const pattern(entry.GetPattenAsString().c_str());
            if (LeftOut(pattern) || !seen.insert(pattern).second)
                continue;
            addresses.push_back({pattern, std::string(entry.types.c_str()),
                                 PossibleValues(std::string(entry.description.c_str()))});
        }
    };
    add(engine.GetOscDocumentation(true));
    for (std::string const& type : PanningTypes())
    {
        zsp::OscMessage const message = zsp::OscMessage::CreateFromText(zsp::String(("/panning/type " + type).c_str()));
        for (Vorta::ZorvoVerb* e : {&engine, &stereo})
        {
            try
            {
                e->ProcessOsc(message, 0, false);
            }
            catch (std::exception const&)
            {
                continue;
            }
            if (Vorta::Pan const* panner = e->GetDirectPanner())
                add(panner->GetOscDocumentation(false));
            break;
        }
    }
    return addresses;
}

inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Draws messages of a vocabulary for an engine of `sources` sources and `speakers` loudspeakers.
class Generator
{
public:
    Generator(std::vector<Address> addresses, unsigned int sources, unsigned int speakers, unsigned int seed)
        : addresses(std::move(addresses)), sources(sources), speakers(speakers), random(seed)
    {
    }

    // Any documented address with values of its types.
    std::string Message()
    {
        Address const& a = addresses[uniform(addresses.size())];
        std::string text = a.pattern;
        std::size_t const slot = text.find("[index]");
        if (slot != std::string::npos)
        {
            bool const speaker = text.rfind("/speaker", 0) == 0;
            text.replace(slot, 7, std::to_string(1 + uniform(speaker ? speakers : sources)));
        }
        if (a.pattern.rfind("/speakers/", 0) == 0)
            return Layout(a.pattern.substr(10));
        if (a.pattern.find("/filter/params") != std::string::npos)
            return text + " " + Number(between(-6, 3)) + " " + Number(between(-6, 3)) + " " + Number(between(-6, 3)) +
                   " " + Number(between(-6, 3)) + " " + Number(between(100, 500)) + " " + Number(between(2000, 8000));
        bool const position = a.pattern.rfind("/source/", 0) == 0 || a.pattern.rfind("/speaker/", 0) == 0;
        for (std::size_t at = 0; (at = a.types.find('[', at)) != std::string::npos; ++at)
        {
            std::string const type = a.types.substr(at, a.types.find(']', at) + 1 - at);
            text += " ";
            if (type == "[boolean]")
                text += std::to_string(uniform(2));
            else if (type == "[int]")
                text += std::to_string(1 + uniform(3));
            else if (type == "[string]")
                text += a.choices.empty() ? std::string("none") : a.choices[uniform(a.choices.size())];
            else if (position)
                text += Number(between(-3, 3));
            else
                text += Number(std::exp(between(std::log(0.5), std::log(50.0)))); // 0.5 to 50, log-uniform
        }
        return text;
    }

    std::string PanningType() { return "/panning/type " + PanningTypes()[uniform(PanningTypes().size())]; }

    // A whole layout in that format ("aed", "ae", "xyz" or "xy"): the loudspeakers spread around
    // the listener, each within 10 degrees of its share of the circle, so that none coincide.
    std::string Layout(std::string const& format = "aed")
    {
        std::string text = "/speakers/" + format;
        double const turn = between(0, 360);
        for (unsigned int i = 0; i < speakers; ++i)
        {
            double const azimuth = std::remainder(turn + 360.0 * i / speakers + between(-10, 10), 360.0);
            double const elevation = between(-20, 40);
            double const distance = between(1, 4);
            double const a = azimuth * 3.14159265358979 / 180.0, e = elevation * 3.14159265358979 / 180.0;
            if (format == "xyz" || format == "xy")
            {
                text.append(" ").append(Number(distance * std::cos(e) * std::sin(a))).append(" ").append(Number(distance * std::cos(e) * std::cos(a)));
                if (format == "xyz")
                    text.append(" ").append(Number(distance * std::sin(e)));
            }
            else
            {
                text.append(" ").append(Number(azimuth)).append(" ").append(Number(elevation));
                if (format == "aed")
                    text.append(" ").append(Number(distance));
            }
        }
        return text;
    }

    std::string SourceMove()
    {
        return "/source/" + std::to_string(1 + uniform(sources)) + "/aed " + Number(between(-180, 180)) + " " +
               Number(between(-30, 60)) + " " + Number(between(0.5, 8));
    }

    std::size_t uniform(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); }
    double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }

private:
    std::vector<Address> addresses;
    unsigned int sources;
    unsigned int speakers;
    std::mt19937 random;
};

} // namespace ZorvoVerbStress
