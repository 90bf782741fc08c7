// What vorta5.zorvoverb~'s state holds, checked against its vocabulary: every address its page
// documents (the address and state tables, the names its text gives) and every address its
// panners document for each panning type, as a table of "this message sets it; "/dump" then
// gives it back". A name without a row (or a reason why it sets nothing) fails the test, so that
// an address added to the documentation is added to the state too.
#include "DocumentedNames.h"
#include "ZorvoVerbHost.h"

#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"
#include "wfs/WfsTestSets_test.h"
#include "zorvoverb/VortaZorvoVerb.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

// The lines that set a value, and the lines "/dump" then holds.
struct Setting
{
    // Sent in this order. An earlier line can put the state where the tested one needs it:
    // "/source/[index]/x" first sends aed 0 0 1, the point (0, 1, 0), so that x 1 gives (1, 1, 0),
    // which comes back as azimuth 45 and distance 1.41421. A row proves something only if its
    // value differs from what the box held before it.
    std::vector<std::string> lines;
    // Compared as exact text, so a line has to be written as the dump prints it: a flag sent as 1
    // comes back as true, a word comes back in double quotes, a number with six significant
    // digits. The address may differ from the one sent, since positions come back as aed and
    // "/spread 25" comes back as one line per source.
    std::vector<std::string> dumped;
};
using Settings = std::map<std::string, Setting>;

// A box and the panning type its rows run in.
struct Box
{
    // Key into kIgnoredBy and label of the failures. It does not select the panner: that takes a
    // "/panning/type" line in `before`, so the two must name the same type. The "vbap" box has no
    // such line and runs in the type a new box starts with.
    char const* type;
    int sources;
    int speakers;
    std::vector<std::string> before; // "$DIR" stands for the test's folder
};

// Documented names that set nothing a state could hold, and why.
std::map<std::string, char const*> const kNoSetting{
    {"/dump", "sends the state"},
    {"/dump/dsp/latency", "sends the latency"},
    {"/post/version", "posts"},
    {"/post/doc", "posts"},
    {"/post/state", "posts"},
    {"/dsp/post", "posts"},
    {"/dsp/clear", "clears the signal memory"},
    {"/preset/load", "reads a state"},
    {"/preset/export", "writes the state"},
    {"/export/triplets", "writes a file"},
    {"/status", "a window"},
    {"/status/open", "a window"},
    {"/status/close", "a window"},
    {"/status/openorclose", "a window"},
    {"/status/font/size", "a window"},
    {"/help", "a window"},
    {"/help/open", "a window"},
    {"/help/close", "a window"},
    {"/help/openorclose", "a window"},
    {"/help/font/size", "a window"},
    {"/panning/subtype", "the roles of the three panners are the engine's (direct, early, diffuse)"},
    {"/source/number", "fixed by the box"},
    {"/speaker/number", "fixed by the box"},
    {"/internals", "fixed by the box"},
    {"/order", "fixed by the box"},
    {"/dimension", "fixed by the box"},
    {"/dsp/latency", "reported, set by nothing"},
    {"/listener/orientation", "taken and changing nothing here: the listener turns with /reference/..."},
    {"/listener/ypr", "taken and changing nothing here: the listener turns with /reference/..."},
    {"/listener/yaw", "taken and changing nothing here: the listener turns with /reference/..."},
    {"/listener/pitch", "taken and changing nothing here: the listener turns with /reference/..."},
    {"/listener/roll", "taken and changing nothing here: the listener turns with /reference/..."},
};

// Names a type's panner documents and takes, whose setting it has not (the setter does nothing
// there, so the dump keeps the value it had): by type.
std::map<std::string, std::map<std::string, char const*>> const kIgnoredBy{
    {"vbap", {{"/spread/mode", "spread modes are the distance-based types' (dbap2d, dbap3d)"}}},
    {"knn", {{"/spread/mode", "spread modes are the distance-based types' (dbap2d, dbap3d)"}}},
    {"snowmanmodel", {{"/itd/scaling", "its ear delays come from its own model"},
                      {"/interpolation/mode", "its ear delays interpolate with all-pass filters"},
                      {"/crossfade/type", "its filters change with a fade of their own"}}},
    {"nearfieldbinaural", {{"/itd/scaling", "its ear delays come from each ear's distance"},
                           {"/interpolation/mode", "its delay lines keep their interpolation"}}},
};

// The names the page gives in its text (beside its tables).
std::vector<std::string> const kNamedInText{
    "/reverb/infinite", "/reference/yaw", "/reference/pitch", "/reference/roll", "/reference/orientation",
    "/reference/xyz", "/reference/aed", "/norm", "/triangulation/mode", "/phantom/zenith", "/phantom/nadir",
    "/hrtf", "/load", "/itd/type", "/itd/latencymode", "/itd/scaling", "/crossfade/duration", "/crossfade/type",
    "/interpolation/time", "/interpolation/mode", "/listener/head/radius", "/listener/torso/reflection",
    "/listener/torso/radius", "/listener/neck/height", "/nearfield/crossears", "/nearfield/radius",
    "/nearfield/attenuation", "/nearfield/gain/correction", "/nearfield/delay/correction", "/nearfield/filters",
};

// The dump line expected for source 2, whichever coordinate form set the position. Azimuth 0 lies
// along +y and 90 along +x, so xy 2 0 is expected as "90 0 2" and xyz 0 2 0 as "0 0 2".
std::string aed(char const* a) { return std::string("/source/2/aed ") + a; }

// The engine's names and the state table's, in a "vbap" box of 2 sources and 4 loudspeakers.
Settings const kEngine{
    {"/panning/type", {{"/panning/type vbip", "/panning/type vbap"}, {"/panning/type \"vbap\""}}},
    {"/direct/filter/params", {{"/direct/filter/params -3 2 1 -1 300 5000"}, {"/direct/filter/params -3 2 1 -1 300 5000"}}},
    {"/direct/filter/mute", {{"/direct/filter/mute 1"}, {"/direct/filter/mute true"}}},
    {"/direct/filter/bypass", {{"/direct/filter/bypass 1"}, {"/direct/filter/bypass true"}}},
    {"/room/filter/params", {{"/room/filter/params -2 1 0 1 200 6000"}, {"/room/filter/params -2 1 0 1 200 6000"}}},
    {"/room/filter/mute", {{"/room/filter/mute 1"}, {"/room/filter/mute true"}}},
    {"/room/filter/bypass", {{"/room/filter/bypass 1"}, {"/room/filter/bypass true"}}},
    {"/early/filter/params", {{"/early/filter/params -1 0 2 0 250 7000"}, {"/early/filter/params -1 0 2 0 250 7000"}}},
    {"/early/filter/mute", {{"/early/filter/mute 1"}, {"/early/filter/mute true"}}},
    {"/early/filter/bypass", {{"/early/filter/bypass 1"}, {"/early/filter/bypass true"}}},
    {"/cluster/filter/params", {{"/cluster/filter/params -4 0 0 3 150 9000"}, {"/cluster/filter/params -4 0 0 3 150 9000"}}},
    {"/cluster/filter/mute", {{"/cluster/filter/mute 1"}, {"/cluster/filter/mute true"}}},
    {"/cluster/filter/bypass", {{"/cluster/filter/bypass 1"}, {"/cluster/filter/bypass true"}}},
    {"/early/min", {{"/early/min 15"}, {"/early/min 15"}}},
    {"/early/max", {{"/early/max 35"}, {"/early/max 35"}}},
    {"/early/distr", {{"/early/distr 0.3"}, {"/early/distr 0.3"}}},
    {"/early/width", {{"/early/width 50"}, {"/early/width 50"}}},
    {"/early/shape", {{"/early/shape 0.25"}, {"/early/shape 0.25"}}},
    {"/cluster/min", {{"/cluster/min 45"}, {"/cluster/min 45"}}},
    {"/cluster/max", {{"/cluster/max 110"}, {"/cluster/max 110"}}},
    {"/cluster/distr", {{"/cluster/distr 0.7"}, {"/cluster/distr 0.7"}}},
    {"/early/delays", {{"/early/delays 10 12 14 16 18 20 22 24"}, {"/early/delays 10 12 14 16 18 20 22 24"}}},
    {"/cluster/delays", {{"/cluster/delays 30 35 40 45 50 55 60 65"}, {"/cluster/delays 30 35 40 45 50 55 60 65"}}},
    {"/reverb/delays", {{"/reverb/delays 60 70 80 90 100 110 120 130"}, {"/reverb/delays 60 70 80 90 100 110 120 130"}}},
    {"/reverb/min", {{"/reverb/min 100"}, {"/reverb/min 100"}}},
    {"/reverb/density", {{"/reverb/density 1.5"}, {"/reverb/density 1.5"}}},
    {"/reverb/air", {{"/reverb/air 0"}, {"/reverb/air false"}}},
    {"/reverb/air/freq", {{"/reverb/air/freq 7000"}, {"/reverb/air/freq 7000"}}},
    {"/reverb/tr0", {{"/reverb/tr0 2.5"}, {"/reverb/tr0 2.5"}}},
    {"/reverb/trl", {{"/reverb/trl 1.2"}, {"/reverb/trl 1.2"}}},
    {"/reverb/trm", {{"/reverb/trm 0.8"}, {"/reverb/trm 0.8"}}},
    {"/reverb/trh", {{"/reverb/trh 0.6"}, {"/reverb/trh 0.6"}}},
    {"/reverb/fl", {{"/reverb/fl 300"}, {"/reverb/fl 300"}}},
    {"/reverb/fh", {{"/reverb/fh 6000"}, {"/reverb/fh 6000"}}},
    {"/reverb/gain", {{"/reverb/gain -3"}, {"/reverb/gain -3"}}},
    {"/reverb/roomoffset", {{"/reverb/roomoffset 5"}, {"/reverb/roomoffset 5"}}},
    {"/reverb/infinite", {{"/reverb/infinite 1"}, {"/reverb/infinite true"}}},
    {"/source/1/aed", {{"/source/1/aed 30 10 2"}, {"/source/1/aed 30 10 2"}}},
    {"/source/[index]/aed", {{"/source/2/aed -30 -10 3"}, {aed("-30 -10 3")}}},
    {"/source/[index]/xyz", {{"/source/2/xyz 0 2 0"}, {aed("0 0 2")}}},
    {"/source/[index]/xy", {{"/source/2/xy 2 0"}, {aed("90 0 2")}}},
    {"/source/[index]/az", {{"/source/2/az -90"}, {aed("-90 0 1")}}},
    {"/source/[index]/x", {{"/source/2/aed 0 0 1", "/source/2/x 1"}, {aed("45 0 1.41421")}}},
    {"/source/[index]/y", {{"/source/2/aed 90 0 1", "/source/2/y 1"}, {aed("45 0 1.41421")}}},
    {"/source/[index]/z", {{"/source/2/aed 0 0 1", "/source/2/z 1"}, {aed("0 45 1.41421")}}},
    {"/source/[index]/ade", {{"/source/2/ade 45 3 0"}, {aed("45 0 3")}}},
    {"/source/[index]/ae", {{"/source/2/ae 20 30"}, {aed("20 30 1")}}},
    {"/source/[index]/ad", {{"/source/2/ad -20 2.5"}, {aed("-20 0 2.5")}}},
    {"/source/[index]/azim", {{"/source/2/aed 10 20 3", "/source/2/azim 50"}, {aed("50 20 3")}}},
    {"/source/[index]/elev", {{"/source/2/aed 10 20 3", "/source/2/elev -10"}, {aed("10 -10 3")}}},
    {"/source/[index]/dist", {{"/source/2/aed 10 20 3", "/source/2/dist 1.5"}, {aed("10 20 1.5")}}},
    {"/source/[index]/azimelev", {{"/source/2/aed 10 20 3", "/source/2/azimelev 60 15"}, {aed("60 15 3")}}},
    {"/source/[index]/azimdist", {{"/source/2/aed 10 20 3", "/source/2/azimdist -60 2"}, {aed("-60 20 2")}}},
    {"/speakers/aed", {{"/speakers/aed -40 0 1.5 40 0 1.5 -140 0 2 140 0 2"}, {"/speakers/aed -40 0 1.5 40 0 1.5 -140 0 2 140 0 2"}}},
    {"/speakers/xyz", {{"/speakers/xyz -1 1 0 1 1 0 -1 -1 0 1 -1 0"},
                       {"/speakers/aed -45 0 1.41421 45 0 1.41421 -135 0 1.41421 135 0 1.41421"}}},
    {"/speakers/xy", {{"/speakers/xy -2 2 2 2 -2 -2 2 -2"},
                      {"/speakers/aed -45 0 2.82843 45 0 2.82843 -135 0 2.82843 135 0 2.82843"}}},
    {"/speakers/ae", {{"/speakers/ae -30 0 30 0 -110 0 110 0"}, {"/speakers/aed -30 0 1 30 0 1 -110 0 1 110 0 1"}}},
    {"/speaker/[index]/aed", {{"/speakers/ae -30 0 30 0 -110 0 110 0", "/speaker/1/aed -35 0 2"},
                              {"/speakers/aed -35 0 2 30 0 1 -110 0 1 110 0 1"}}},
    {"/speaker/[index]/xyz", {{"/speakers/ae -30 0 30 0 -110 0 110 0", "/speaker/2/xyz 1 1 0"},
                              {"/speakers/aed -30 0 1 45 0 1.41421 -110 0 1 110 0 1"}}},
    {"/speaker/[index]/xy", {{"/speakers/ae -30 0 30 0 -110 0 110 0", "/speaker/3/xy -1 -1"},
                             {"/speakers/aed -30 0 1 30 0 1 -135 0 1.41421 110 0 1"}}},
    {"/speaker/[index]/ae", {{"/speakers/ae -30 0 30 0 -110 0 110 0", "/speaker/4/ae 120 10"},
                             {"/speakers/aed -30 0 1 30 0 1 -110 0 1 120 10 1"}}},
    {"/speaker/[index]/az", {{"/speakers/ae -30 0 30 0 -110 0 110 0", "/speaker/4/az 130"},
                             {"/speakers/aed -30 0 1 30 0 1 -110 0 1 130 0 1"}}},
    {"/dsp/mute", {{"/dsp/mute 1", "/dsp/mute 0"}, {"/dsp/mute false"}}},
    {"/dsp/bypass", {{"/dsp/bypass 1"}, {"/dsp/bypass true"}}},
    {"/dsp/automute", {{"/dsp/automute 1"}, {"/dsp/automute true"}}},
    {"/dsp/automute/attack", {{"/dsp/automute/attack 5"}, {"/dsp/automute/attack 5"}}},
    {"/dsp/samplerate", {{"/dsp/samplerate 48000"}, {"/dsp/samplerate 48000"}}},
    {"/dsp/buffersize", {{"/dsp/buffersize 128"}, {"/dsp/buffersize 128"}}},
    // What the panners take, in any type.
    {"/source/[index]/mute", {{"/source/2/mute 1"}, {"/source/2/mute true"}}},
    {"/source/1/mute", {{"/source/1/mute 1"}, {"/source/1/mute true"}}},
    {"/reference/yaw", {{"/reference/yaw 90"}, {"/reference/orientation 0 0 0.707107 0.707107"}}},
    {"/reference/orientation", {{"/reference/orientation 0 0 1 0"}, {"/reference/orientation 0 0 1 0"}}},
    {"/reference/xyz", {{"/reference/xyz 0.5 -0.25 0"}, {"/reference/xyz 0.5 -0.25 0"}}},
    {"/reference/aed", {{"/reference/aed 30 0 0.5"}, {"/reference/xyz 0.25 0.433013 0"}}},
};

// A turn out of the horizontal plane, which a planar loudspeaker layout refuses: in a type
// without a layout.
Settings const kListenerTilted{
    {"/reference/pitch", {{"/reference/orientation 0 0 0 1", "/reference/pitch 90"},
                          {"/reference/orientation 0 0.707107 0 0.707107"}}},
    {"/reference/roll", {{"/reference/orientation 0 0 0 1", "/reference/roll 90"},
                         {"/reference/orientation 0.707107 0 0 0.707107"}}},
    {"/reference/xyz", {{"/reference/xyz 0.5 -0.25 0.1"}, {"/reference/xyz 0.5 -0.25 0.1"}}},
};

// The panners' names: tables of rows by kind of panner, each box running those of its type.
Settings const kAmplitude{
    {"/spread/law", {{"/spread/law pulkki"}, {"/spread/law \"legacy\""}}},
    {"/spread", {{"/spread 25"}, {"/source/1/spread/omni 25", "/source/2/spread/omni 25"}}},
    {"/source/[index]/spread/omni", {{"/source/2/spread/omni 40"}, {"/source/2/spread/omni 40"}}},
    {"/source/1/spread/omni", {{"/source/1/spread/omni 15"}, {"/source/1/spread/omni 15"}}},
    {"/ramp/time", {{"/ramp/time 45"}, {"/ramp/time 45"}}},
};

// The forms without a source index write to both sources of the box, hence two dump lines for one
// message; a box with another number of sources would need other rows. They sort before
// "/source/...", so source 1 is on with radius 3 when its own rows turn it off and set 4.
Settings const kDivergence{
    {"/divergence", {{"/divergence 1"}, {"/source/1/divergence true", "/source/2/divergence true"}}},
    {"/divergence/radius", {{"/divergence/radius 3"}, {"/source/1/divergence/radius 3", "/source/2/divergence/radius 3"}}},
    {"/source/[index]/divergence", {{"/source/2/divergence 1"}, {"/source/2/divergence true"}}},
    {"/source/[index]/divergence/radius", {{"/source/2/divergence/radius 2.5"}, {"/source/2/divergence/radius 2.5"}}},
    {"/source/1/divergence", {{"/source/1/divergence 0"}, {"/source/1/divergence false"}}},
    {"/source/1/divergence/radius", {{"/source/1/divergence/radius 4"}, {"/source/1/divergence/radius 4"}}},
};

// Run by the "vbap" box alone. The other boxes do not list this table, so a panner of theirs that
// documents one of these names fails the test until its case gets a row.
Settings const kTriangulation{
    {"/phantom/zenith", {{"/phantom/zenith 1"}, {"/phantom/zenith true"}}},
    {"/phantom/nadir", {{"/phantom/nadir 1"}, {"/phantom/nadir true"}}},
    {"/triangulation/mode", {{"/triangulation/mode legacy"}, {"/triangulation/mode \"legacy\""}}},
};

// Kept apart from kBinaural because the "snowmanmodel" box runs that table without this one.
Settings const kHrtf{
    {"/hrtf", {{"/hrtf kemar"}, {"/hrtf \"kemar\""}}},
};

// Shared by the three headphone types. Where one of them takes a message without having the
// setting, the row stays here and kIgnoredBy removes it for that type: "snowmanmodel" runs five of
// these eight rows, "nearfieldbinaural" six.
Settings const kBinaural{
    {"/itd/type", {{"/itd/type woodworth"}, {"/itd/type \"woodworth\""}}},
    {"/itd/latencymode", {{"/itd/latencymode nolatency"}, {"/itd/latencymode \"nolatency\""}}},
    {"/itd/scaling", {{"/itd/scaling 150"}, {"/itd/scaling 150"}}},
    {"/interpolation/time", {{"/interpolation/time 12"}, {"/interpolation/time 12"}}},
    {"/interpolation/mode", {{"/interpolation/mode linear"}, {"/interpolation/mode \"linear\""}}},
    {"/crossfade/duration", {{"/crossfade/duration 8"}, {"/crossfade/duration 8"}}},
    {"/crossfade/type", {{"/crossfade/type cosine"}, {"/crossfade/type \"cosine\""}}},
    {"/listener/head/radius", {{"/listener/head/radius 9.5"}, {"/listener/head/radius 9.5"}}},
};

// Added to kBinaural for "snowmanmodel", which makes eight rows there once its three ignored ones
// are gone.
Settings const kHeadModel{
    {"/listener/torso/radius", {{"/listener/torso/radius 20"}, {"/listener/torso/radius 20"}}},
    {"/listener/neck/height", {{"/listener/neck/height 7"}, {"/listener/neck/height 7"}}},
    {"/listener/torso/reflection", {{"/listener/torso/reflection 0.5"}, {"/listener/torso/reflection 0.5"}}},
};

// Flags go out as 0 or 1 and are expected as false or true; a row expecting the digit would not
// match.
Settings const kNearfield{
    {"/nearfield/radius", {{"/nearfield/radius 0.35"}, {"/nearfield/radius 0.35"}}},
    {"/nearfield/crossears", {{"/nearfield/crossears 0"}, {"/nearfield/crossears false"}}},
    {"/nearfield/attenuation", {{"/nearfield/attenuation 0"}, {"/nearfield/attenuation false"}}},
    {"/nearfield/gain/correction", {{"/nearfield/gain/correction 1"}, {"/nearfield/gain/correction true"}}},
    {"/nearfield/delay/correction", {{"/nearfield/delay/correction 1"}, {"/nearfield/delay/correction true"}}},
    {"/nearfield/filters", {{"/nearfield/filters 0"}, {"/nearfield/filters false"}}},
};

// The name comes back in double quotes, in the same capitals as sent.
Settings const kAmbisonic{
    {"/norm", {{"/norm N3D"}, {"/norm \"N3D\""}}},
};

// "/load" needs set.sdif in the test's folder, which the test writes before it starts a box.
// "$DIR" is expanded in the line sent and in the line expected, so both name the same path. The
// two interpolation addresses also stand in kBinaural with a value of their own for the time; no
// case runs both tables.
Settings const kWaveField{
    {"/load", {{"/load $DIR/set.sdif"}, {"/load \"$DIR/set.sdif\""}}},
    {"/interpolation/time", {{"/interpolation/time 20"}, {"/interpolation/time 20"}}},
    {"/interpolation/mode", {{"/interpolation/mode linear"}, {"/interpolation/mode \"linear\""}}},
};

// "/neighbors" sorts before "/source/[index]/neighbors", so both sources hold 2 when source 2 is
// set to 3, and the second row shows a change.
Settings const kNeighbours{
    {"/neighbors", {{"/neighbors 2"}, {"/source/1/neighbors 2", "/source/2/neighbors 2"}}},
    {"/source/[index]/neighbors", {{"/source/2/neighbors 3"}, {"/source/2/neighbors 3"}}},
};

// Run by "dbap2d". The "vbap" and "knn" panners document the same address but keep their value,
// which kIgnoredBy records.
Settings const kDistanceBased{
    {"/spread/mode", {{"/spread/mode directional"}, {"/spread/mode \"directional\""}}},
};

// A box and the tables of the rows it runs (a row of a later table replaces one of an earlier).
struct Case
{
    // What the host is started with and told first, before any row runs.
    Box box;
    // Addresses of the constant tables above, which live as long as the program; Rows() reads them
    // when the test runs.
    std::vector<Settings const*> tables;

    // Merges the tables into a map of its own, which the caller may change without touching them.
    // The map sorts by address, so rows run in that order and not in the order of the tables. That
    // matters in the "vbap" box: its "/panning/type" row goes to vbip and must end on vbap,
    // because the phantom, source, spread and triangulation rows come after it.
    Settings Rows() const
    {
        Settings rows;
        for (Settings const* table : tables)
            for (auto const& [name, row] : *table)
                rows[name] = row;
        return rows;
    }
};

std::vector<Case> const kCases{
    {{"vbap", 2, 4, {}}, {&kEngine, &kAmplitude, &kDivergence, &kTriangulation}},
    {{"binaural", 2, 2, {"/panning/type binaural"}}, {&kHrtf, &kBinaural}},
    {{"snowmanmodel", 2, 2, {"/panning/type snowmanmodel"}}, {&kBinaural, &kHeadModel}},
    {{"nearfieldbinaural", 2, 2, {"/panning/type nearfieldbinaural"}}, {&kHrtf, &kBinaural, &kNearfield}},
    {{"hoa3d", 2, 9, {"/panning/type hoa3d"}}, {&kAmbisonic, &kListenerTilted}},
    {{"dbap2d", 2, 6, {"/panning/type dbap2d"}}, {&kAmplitude, &kDivergence, &kDistanceBased}},
    {{"wfs", 2, 8,
      {"/panning/type wfs",
       "/speakers/xyz -0.875 2 0 -0.625 2 0 -0.375 2 0 -0.125 2 0 0.125 2 0 0.375 2 0 0.625 2 0 0.875 2 0"}},
     {&kWaveField}},
    {{"knn", 2, 6, {"/panning/type knn"}}, {&kAmplitude, &kNeighbours}},
};

// The addresses the direct panner of a box documents (read in this process, as the stress
// tests read them).
std::vector<std::string> pannerNames(Box const& box)
{
    // An engine of its own, without the host: the documentation is read from the panner object and
    // not from messages.
    Vorta::ZorvoVerb engine(8);
    // The same source and loudspeaker counts as dumps() gives the hosted box, so that the names
    // come from a panner set up for that box.
    engine.Configure(44100.0, 64, box.sources, box.speakers);
    // Only the lines that choose a type are applied; rfind at position 0 tests for the prefix. The
    // "wfs" layout line is passed over here, and with no line, as for "vbap", the engine keeps the
    // type it starts with.
    for (std::string const& line : box.before)
        if (line.rfind("/panning/type ", 0) == 0)
            engine.ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(line.c_str())), zsp::MessageFlag::kNotify, false);
    std::vector<std::string> names;
    zsp::OscDocumentation const doc = engine.GetDirectPanner()->GetOscDocumentation(false);
    // Each pattern is copied into a std::string within the statement, while the string it comes
    // from still exists. The test compares it literally, so an indexed address must be spelled
    // with "[index]" in the tables as the panner spells it.
    for (unsigned long i = 0; i < doc.GetNumEntries(); ++i)
        names.emplace_back(doc.GetEntry(i).GetPattenAsString().c_str());
    return names;
}

// Turns a list of rows into one run of the host and its printed output back into one dump per row.
class StateTest : public HostTest
{
protected:
    // Used on lines sent and on lines expected, which keeps the tables free of a folder known only
    // when the test runs.
    std::string expand(std::string line) const
    {
        // Replaces the four characters of "$DIR" wherever they occur. The search starts again at
        // the front each time, so the folder's own path must not contain "$DIR", or the loop would
        // not end.
        for (size_t at = line.find("$DIR"); at != std::string::npos; at = line.find("$DIR"))
            line.replace(at, 4, dir_.string());
        return line;
    }

    // Each row's lines, then its dump between two version posts; the dumps in row order.
    std::vector<std::set<std::string>> dumps(Box const& box, std::vector<Setting const*> const& rows)
    {
        // One script for all the rows: they share one box, and a row finds the state as the rows
        // before it left it. A row that depends on a starting value has to set it itself, as
        // "/reference/roll" does by first sending the orientation 0 0 0 1 after the pitch row has
        // turned the listener.
        std::vector<std::string> lines;
        // Sent once, ahead of the rows, since the rows need the type they are written for.
        for (std::string const& line : box.before)
            lines.push_back(expand(line));
        for (Setting const* row : rows)
        {
            for (std::string const& line : row->lines)
                lines.push_back(expand(line));
            // The posts mark where a dump begins and ends in the output. Whatever the row's own
            // messages send from an outlet comes before the first post and so is not taken for
            // part of the dump.
            lines.insert(lines.end(), {"/post/version", "/dump", "/post/version"});
        }
        // The counts go in as attributes because they are fixed when the box is created;
        // "/source/number" could not change them later.
        Result const r =
            script(lines, {"@sources", std::to_string(box.sources), "@speakers", std::to_string(box.speakers)});
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function returning
        // void.
        EXPECT_EQ(r.status, 0) << r.err;
        // A refused or doubtful message fails here even if the dump happens to hold the expected
        // line already. A new row must therefore run without a warning.
        EXPECT_FALSE(contains(r.out, "error ") || contains(r.out, "warn ")) << r.out;
        // One set per dump, its lines without the outlet: "outlet 4: /early/min 15" is kept as
        // "/early/min 15". The dump outlet comes after the loudspeakers' and so has another number
        // in each size of box. Being sets, they ignore the order of the lines.
        std::vector<std::set<std::string>> result;
        std::istringstream in(r.out);
        std::string line;
        bool inside = false;
        while (std::getline(in, line))
        {
            // Told apart from other posts by the word "version". Exactly one line of each post may
            // match: with two, the state would flip twice and the number of sets would no longer
            // equal the number of rows.
            if (line.rfind("post vorta5.zorvoverb~: ", 0) == 0 && contains(line, "version"))
            {
                inside = !inside;
                // An opening post starts a new set, so that a dump without any line still yields
                // an empty one and the sets stay in step with the rows.
                if (inside)
                    result.emplace_back();
            }
            else if (inside && line.rfind("outlet ", 0) == 0)
                result.back().insert(line.substr(line.find(": ") + 2));
        }
        return result;
    }
};

// Works in two passes. The first compares names only: documentation against tables and reasons,
// with no box started. The second starts one box per case, runs its rows and looks for their lines
// in the dumps.
TEST_F(StateTest, EveryDocumentedSettingComesBackInTheDump)
{
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the "wfs" box loads it.
    std::ofstream(path("set.sdif"), std::ios::binary) << wfs::testing::filterSet(4, 8).Bytes();
    // Every name a row or a reason: the page's tables and text, each type's panner entries.
    std::set<std::string> names;
    for (char const* heading : {"## Messages", "## Output"})
        for (std::string const& name : maxhosttest::documentedNames("vorta5.zorvoverb~", heading))
            names.insert(name);
    // These are listed by hand, so a name mentioned only in the page's text has to be added to
    // kNamedInText to be checked.
    names.insert(kNamedInText.begin(), kNamedInText.end());
    // Gathered over all cases: a name from the page needs a row in one box, not in each. "/norm",
    // for example, is covered by "hoa3d" alone.
    std::set<std::string> covered;
    for (auto const& [name, reason] : kNoSetting)
        covered.insert(name);
    for (Case const& c : kCases)
    {
        Settings const rows = c.Rows();
        for (auto const& [name, row] : rows)
            covered.insert(name);
        // Most types have no entry, so the iterator is compared with end() before it is used.
        auto const ignored = kIgnoredBy.find(c.box.type);
        for (std::string const& name : pannerNames(c.box))
        {
            // Stricter than the check of the page's names: a row in another type's table does not
            // count. The "/spread/mode" of "knn" has its row in the "dbap2d" box, and passes here
            // only through its entry in kIgnoredBy.
            bool const here = rows.count(name) != 0 || kEngine.count(name) != 0 || kNoSetting.count(name) != 0 ||
                              (ignored != kIgnoredBy.end() && ignored->second.count(name) != 0);
            // Not fatal, so that one run lists all the names without a row.
            EXPECT_TRUE(here) << "\"" << name << "\" (documented by the " << c.box.type << " panner) has no row there";
        }
    }
    ASSERT_FALSE(names.empty());
    for (std::string const& name : names)
        EXPECT_TRUE(covered.count(name) != 0) << "\"" << name << "\" is documented but has no row";

    for (Case const& c : kCases)
    {
        SCOPED_TRACE(c.box.type);
        // A copy that is not const, because rows are taken out of it next.
        Settings table = c.Rows();
        // These rows must not run: the panner keeps its old value, so the dump would lack the
        // expected line. Erasing a name that has no row does nothing, as with "/spread/mode" in
        // the "vbap" box.
        if (auto const ignored = kIgnoredBy.find(c.box.type); ignored != kIgnoredBy.end())
            for (auto const& [name, reason] : ignored->second)
                table.erase(name);
        // Pointers into `table`, taken after the erasures; the map must stay as it is until the
        // comparison below is done. rowNames runs parallel to it, as a Setting does not hold its
        // own address.
        std::vector<Setting const*> rows;
        std::vector<std::string> rowNames;
        for (auto const& [name, row] : table)
        {
            rows.push_back(&row);
            rowNames.push_back(name);
        }
        std::vector<std::set<std::string>> const got = dumps(c.box, rows);
        // Fatal, because the loop below indexes the dumps by row number. It ends the whole test,
        // so the boxes after this one are not run.
        ASSERT_EQ(got.size(), rows.size());
        // A row is checked against the dump taken right after it, before later rows can change the
        // value again. Lines of the dump that the row does not name are not looked at.
        for (size_t i = 0; i < rows.size(); ++i)
            for (std::string const& expected : rows[i]->dumped)
                EXPECT_TRUE(got[i].count(expand(expected)) != 0)
                    << rowNames[i] << ": the dump holds no line " << expand(expected);
    }
}

} // namespace
} // namespace zorvoverbtest
