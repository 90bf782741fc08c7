// The common OSC addresses that the library parses once at start-up.
#include "common/ZspApiInfos.h"
#include "osc/ZspOscBundle.h"

namespace zsp
{

namespace
{

// Each entry is a complete address and is registered under its whole text. "/dsp/mute" therefore
// needs its own line although "/dsp" is listed too, and the lone "/" is an entry like the others.
// The unit test expects 348 distinct texts that start with a slash, with "/active" first and
// "/post/symbols" last, so an added, removed or repeated entry has to be matched there. The order
// has no effect on lookup, but GetPreInitializedOscAddresses hands it out unchanged. An address
// missing here still works, but is then parsed at its first use.
char const* const preInitializedOscAddresses[] = {
    "/active", "/adc", "/aed", "/aformat", "/air", "/anchor", "/anchors", "/angle", "/annotation",
    "/aperture", "/area", "/armed", "/attack", "/axis", "/azim", "/background", "/background/color",
    "/backgroundimage", "/band", "/bang", "/beam", "/beams", "/bformat", "/blur", "/bounds", "/bril",
    "/buffering", "/build", "/bus", "/buttons", "/bypass", "/cascade", "/cascades", "/center", "/channel",
    "/channels", "/circular", "/clear", "/close", "/cluster", "/cluster/gain", "/col", "/color", "/colormap",
    "/compressor", "/constraint", "/constraints", "/convention", "/coordinates", "/crossfade", "/crossover",
    "/cue", "/cursor", "/curve", "/cutoff", "/dac", "/dashed", "/db", "/decoder", "/delete", "/delay",
    "/delays", "/device", "/diag", "/dim", "/dimension", "/direct", "/direction", "/display", "/dist",
    "/distance", "/divergence", "/doppler", "/doubleclick", "/drag", "/drop", "/drop/mode", "/dump",
    "/dumplevels", "/dsp", "/dsp/cpu", "/dsp/mute", "/dsp/bypass", "/dsp/samplerate", "/dsp/latency",
    "/dsp/buffersize", "/dsp/automute/active", "/dsp/automute/attack", "/dsp/clear", "/dsp/post", "/dynamics",
    "/early", "/editable", "/eigenmike", "/elapsed", "/elev", "/emphasis", "/enable", "/encoder",
    "/energycompensation", "/env", "/equalizer", "/export", "/expander", "/file", "/fill", "/filter", "/fh",
    "/fl", "/floating", "/focus", "/font", "/foreground", "/format", "/frame", "/freq", "/frequency",
    "/fullscreen", "/G0", "/Gl", "/Gm", "/Gh", "/gain", "/gains", "/grid", "/group", "/height", "/help",
    "/heav", "/heaviness", "/hidesondeactivate", "/history", "/hoa", "/hrtf", "/indices", "/infinite",
    "/interpolation", "/internals", "/ir", "/itd", "/itdadapt", "/justification", "/keymapping", "/label",
    "/labels", "/law", "/layout", "/legend", "/length", "/level", "/levels", "/lfe", "/link", "/listener",
    "/live", "/liveness", "/load", "/lock", "/lookahead", "/lookat", "/loop", "/magnet", "/magnitude",
    "/makeup", "/marker", "/max", "/maximize", "/memory", "/method", "/microphone", "/microphones", "/min",
    "/minimise", "/mirror", "/mode", "/monitor", "/mouse", "/move", "/moveable", "/multi", "/mute", "/name",
    "/nearfield", "/neighbors", "/nfc", "/norm", "/normalize", "/number", "/numchannels", "/numinputs",
    "/numinternals", "/numoutputs", "/numspeakers", "/offset", "/offsetx", "/offsety", "/offsetz", "/om",
    "/omni", "/opacity", "/open", "/openorclose", "/options", "/order", "/orientation", "/output",
    "/overwrite", "/pack", "/panlaw", "/panning", "/panrev", "/parallel", "/params", "/pattern", "/pause",
    "/phantom", "/phaseinvert", "/phone", "/phones", "/pitch", "/point", "/points", "/post", "/prer", "/pres",
    "/preset", "/progress", "/proportion", "/quality", "/quat", "/query", "/radial", "/radius", "/ramp",
    "/ramp/time", "/range", "/rate", "/ratio", "/reduction", "/reference", "/regularization", "/release",
    "/rendering", "/reset", "/resizable", "/result", "/resume", "/response", "/reverb", "/reverberance",
    "/revp", "/rmsaverage", "/roll", "/row", "/rowcol", "/room", "/roomsize", "/rotation", "/routing",
    "/ruler", "/samplerate", "/scale", "/scaling", "/select", "/selectivity", "/selected", "/session", "/set",
    "/settings", "/shape", "/size", "/", "/snapshot", "/solo", "/sorting", "/source", "/sources", "/spacing",
    "/speaker", "/speakers", "/speakerhull", "/speed", "/spread", "/start", "/status", "/stereo", "/stereos",
    "/stop", "/stride", "/style", "/subwoofer", "/subwoofers", "/tab", "/tau", "/teleport", "/text",
    "/thickness", "/threshold", "/time", "/title", "/tofront", "/toback", "/tooltip", "/topleft", "/topology",
    "/tree", "/trim", "/tr0", "/trl", "/trm", "/trh", "/track", "/triangulation", "/type", "/unit", "/value",
    "/vertex", "/viewer", "/viewpoint", "/visible", "/vumeter", "/vumeters", "/warm", "/warmth", "/wclose",
    "/weight", "/weights", "/width", "/window", "/warp", "/wrap", "/xtick", "/xy", "/xyz", "/yaw", "/ypr",
    "/ytick", "/zoom", "/preset/export", "/preset/save", "/preset/store", "/preset/load", "/preset/import",
    "/preset/recall", "/post/state", "/post/doc", "/post/version", "/post/symbols",
};

} // namespace

// Returns a view of the table and not a copy. The table and its string literals have static
// storage, so the view stays valid as long as the program runs and the caller has nothing to
// release.
VectorSpan<char const* const> ApiInfos::GetPreInitializedOscAddresses() noexcept
{
    // Dividing the size of the array by the size of one element gives the count at compile time,
    // so it follows the table by itself. This works only while the name denotes an array; for a
    // pointer the quotient would be 1.
    return {preInitializedOscAddresses, sizeof(preInitializedOscAddresses) / sizeof(preInitializedOscAddresses[0])};
}

// May run more than once: a later call finds the addresses already present and the map keeps its
// size. The temporary bundle allocates memory on every call, though, so this belongs in the
// start-up phase and not on the audio thread. InitializeLibrary calls it before it starts IPP.
void ApiInfos::PreInitializeOscSymbols()
{
    // Adding a message by address text parses the text into the process-wide address map and
    // its tokens into the token pool; the bundle itself is not needed.
    OscBundle bundle;
    // The value 0.0 is only there to complete the message; nothing sends or reads it. The parsed
    // address outlives the bundle because it is kept in the process-wide map.
    for (char const* text : GetPreInitializedOscAddresses())
        bundle.AddNewMessage(text, 0.0);
}

} // namespace zsp
