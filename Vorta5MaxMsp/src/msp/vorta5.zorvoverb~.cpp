// vorta5.zorvoverb~: the room reverberator Vorta::ZorvoVerb as a Max signal object. The numbers
// of sources, speakers and internal channels are creation attributes fixed for the object's
// life; everything else goes through the engine's OSC vocabulary.
#include "maxmsp.h"
#include "pan/VortaPan.h"
#include "zorvoverb/VortaZorvoVerb.h"

#include <maxsdk.h>

#include <cstddef>

namespace
{

using Object = maxmsp::MspObject<Vorta::ZorvoVerb>;

struct vorta_zorvoverb_t
{
    Object msp;
    t_atom_long sources;
    t_atom_long speakers;
    t_atom_long internals;
};

t_class* zorvoverbClass = nullptr;

unsigned int AsCount(t_atom_long value) { return value < 0 ? 0u : static_cast<unsigned int>(value); }

// "unsupported configuration", then each count outside the engine's range with that range, so
// that the one line says what to change.
zsp::String UnsupportedConfiguration(unsigned int sources, unsigned int speakers, unsigned int internals)
{
    using Engine = Vorta::ZorvoVerb;
    struct Count
    {
        unsigned int value, minimum, maximum;
        char const* name;
    } const counts[] = {{sources, 1, Engine::MaximumSources, "@sources"},
                        {speakers, 1, Engine::MaximumSpeakers, "@speakers"},
                        {internals, Engine::MinimumInternals, Engine::MaximumInternals, "@internals"}};
    zsp::String text("unsupported configuration");
    char const* separator = ": ";
    for (Count const& count : counts)
    {
        if (count.value >= count.minimum && count.value <= count.maximum)
            continue;
        text << separator << count.name << " " << zsp::String(count.value) << " (" << zsp::String(count.minimum)
             << " to " << zsp::String(count.maximum) << ")";
        separator = ", ";
    }
    return text;
}

Vorta::ZorvoVerb* MakeEngine(vorta_zorvoverb_t* x)
{
    unsigned int const sources = AsCount(x->sources);
    unsigned int const speakers = AsCount(x->speakers);
    unsigned int const internals = AsCount(x->internals);
    if (!Vorta::ZorvoVerb::SupportsConfiguration(sources, speakers, internals))
        throw zsp::Exception(UnsupportedConfiguration(sources, speakers, internals), ZSP_HERE);
    // The panner factory reports to every listener of the process: this box listens only while
    // its own engine makes its panners (the only time it calls the factory), so a failure
    // reaches this box's console and no other box's.
    maxmsp::NotifierConsole const factoryConsole(x->msp.GetObject(), Vorta::Pan::GetFactoryNotifier());
    auto* const engine = new Vorta::ZorvoVerb(internals);
    long const blockSize = sys_getblksize();
    engine->Configure(sys_getsr(), blockSize < 0 ? 0u : static_cast<unsigned int>(blockSize), sources, speakers);
    // An engine whose panners could not all be made is never used.
    if (!engine->IsConfigured())
    {
        delete engine;
        throw zsp::Exception("unsupported configuration", ZSP_HERE);
    }
    return engine;
}

void* vorta_zorvoverb_new(t_symbol*, long argc, t_atom* argv)
{
    return maxmsp::NewMspObject<Vorta::ZorvoVerb, vorta_zorvoverb_t>(
        zorvoverbClass, argc, argv, {"sources", "speakers", "internals"}, &MakeEngine);
}

// The three counts are stored only before the engine exists; later a different value is refused.
t_max_err SetCount(vorta_zorvoverb_t* x, t_atom_long vorta_zorvoverb_t::*field, char const* name, long argc, t_atom* argv)
{
    if (argc < 1 || argv == nullptr)
        return 0;
    t_atom_long const value = atom_getlong(argv);
    if (x->msp.processor == nullptr)
        x->*field = value;
    else if (value != x->*field)
        maxmsp::Console::postError(x->msp.GetObject(),
                                   zsp::String("the @") + name + " attribute cannot be dynamically changed");
    return 0;
}

} // namespace

namespace maxmsp
{
t_max_err generic_sources_setter(vorta_zorvoverb_t* x, void*, long argc, t_atom* argv)
{
    return SetCount(x, &vorta_zorvoverb_t::sources, "sources", argc, argv);
}
t_max_err generic_speakers_setter(vorta_zorvoverb_t* x, void*, long argc, t_atom* argv)
{
    return SetCount(x, &vorta_zorvoverb_t::speakers, "speakers", argc, argv);
}
t_max_err generic_internals_setter(vorta_zorvoverb_t* x, void*, long argc, t_atom* argv)
{
    return SetCount(x, &vorta_zorvoverb_t::internals, "internals", argc, argv);
}
} // namespace maxmsp

namespace
{
void AddCountAttribute(char const* name, long offset, method setter, double minimum, double maximum, unsigned int value)
{
    maxmsp::ClassAttrLongOffset(zorvoverbClass, name, offset, false);
    maxmsp::ClassAttrAccessors(zorvoverbClass, name, nullptr, setter);
    attr_addfilter_clip(class_attr_get(zorvoverbClass, gensym(name)), minimum, maximum, 1, 1);
    maxmsp::ClassAttrDefault(zorvoverbClass, name, value);
}
} // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*)
{
    maxmsp::InitializeEverything();
    zorvoverbClass = class_new("vorta5.zorvoverb~", reinterpret_cast<method>(&vorta_zorvoverb_new),
                               reinterpret_cast<method>(&maxmsp::generic_free_method<Vorta::ZorvoVerb>),
                               sizeof(vorta_zorvoverb_t), nullptr, A_GIMME, 0);
    maxmsp::AddClassFlagNewDictionary(zorvoverbClass);
    maxmsp::msp_add_all_generic_methods<Vorta::ZorvoVerb>(zorvoverbClass, true, true, true);

    AddCountAttribute("sources", offsetof(vorta_zorvoverb_t, sources),
                      reinterpret_cast<method>(&maxmsp::generic_sources_setter), 1, 250, 1);
    AddCountAttribute("speakers", offsetof(vorta_zorvoverb_t, speakers),
                      reinterpret_cast<method>(&maxmsp::generic_speakers_setter), 1, 250, 1);
    AddCountAttribute("internals", offsetof(vorta_zorvoverb_t, internals),
                      reinterpret_cast<method>(&maxmsp::generic_internals_setter), 2, 32, 8);

    maxmsp::ClassAttrSymOffset(zorvoverbClass, "initwith", offsetof(vorta_zorvoverb_t, msp.initwith), true);
    class_attr_addattr_parse(zorvoverbClass, "initwith", "default", gensym("symbol"), maxmsp::kAttributeFlags, "");
    if (maxmsp::IsRunningInMax8OrHigher())
    {
        maxmsp::ClassAttrLongOffset(zorvoverbClass, "mc", offsetof(vorta_zorvoverb_t, msp.mc), true);
        attr_addfilter_clip(class_attr_get(zorvoverbClass, gensym("mc")), 0, 1, 1, 1);
        maxmsp::ClassAttrStyleOnOff(zorvoverbClass, "mc");
        class_attr_addattr_parse(zorvoverbClass, "mc", "default", gensym("long"), maxmsp::kAttributeFlags, "0");
    }
    maxmsp::ClassRegister(zorvoverbClass);
}
