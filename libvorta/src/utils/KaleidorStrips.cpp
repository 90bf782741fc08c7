/*
 * Generates the numbered mixer addresses and registers them in the process-wide OSC address map.
 * Three loops append strips, then beams with markers, then lettered buses to a list built afresh
 * on each call. InitializeSymbolList walks that list, so the generator alone decides what it
 * inserts.
 */
#include "utils/KaleidorStrips.h"

#include "osc/ZspOscAddressMap.h"

namespace Kaleidor
{

zsp::StringArray Strips::GetSymbolList()
{
    zsp::StringArray list;
    // Strip n fills indices 23(n − 1) to 23n − 1, so strip 128 ends at 2943; one more address here
    // shifts everything after it.
    for (unsigned int n = 1; n <= numberOfStrips; ++n)
    {
        zsp::String const i(n);
        for (zsp::String const& text :
             {"/speaker/" + i, "/speaker/" + i + "/delay", "/source/" + i, "/track/" + i, "/bus/" + i,
              "/channel/" + i, "/channel/" + i + "/equalizer", "/filter/" + i, "/filter/" + i + "/order",
              "/filter/" + i + "/freq", "/filter/" + i + "/Q", "/filter/" + i + "/gain",
              "/routing/input/" + i + "/adc", "/routing/output/" + i + "/master", "/output/" + i,
              "/microphone/" + i, "/source/" + i + "/xyz", "/source/" + i + "/aed", "/speaker/" + i + "/aed",
              "/speaker/" + i + "/name", "/speaker/" + i + "/gain", "/row/" + i + "/name", "/col/" + i + "/name"})
            list.PushBack(text);
    }
    for (unsigned int k = 1; k <= numberOfBeams; ++k)
    {
        zsp::String const i(k);
        for (zsp::String const& text :
             {"/beam/" + i + "/direction", "/beam/" + i + "/direction/ae", "/beam/" + i + "/selectivity",
              "/beam/" + i + "/color", "/beam/" + i + "/visible", "/marker/" + i + "/freq", "/marker/" + i + "/color"})
            list.PushBack(text);
    }
    // Letters cannot collide with the numbered buses above: /bus/A and /bus/1 are separate
    // entries.
    for (char const bus : {'A', 'B', 'C', 'D', 'E', 'F'})
    {
        zsp::String const b = zsp::String::FromCharacter(bus);
        for (zsp::String const& text : {"/bus/" + b, "/bus/" + b + "/gain", "/bus/" + b + "/mute", "/bus/" + b + "/destination"})
            list.PushBack(text);
    }
    return list;
}

void Strips::InitializeSymbolList()
{
    zsp::OscAddressMap& map = zsp::OscAddressMap::GetGlobalSymbols();
    for (zsp::String const& text : GetSymbolList())
        map.Insert(text);
}

} // namespace Kaleidor
