// The vocabulary every OSC-controlled object understands besides its own: presets, console
// posts and the "/set" prefix.
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscInterface.h"

namespace zsp
{

namespace
{

struct CommonAddresses
{
    CommonAddresses()
        : presetExport(lookUp("/preset/export")), presetSave(lookUp("/preset/save")),
          presetStore(lookUp("/preset/store")), presetLoad(lookUp("/preset/load")),
          presetImport(lookUp("/preset/import")), presetRecall(lookUp("/preset/recall")),
          postState(lookUp("/post/state")), postDoc(lookUp("/post/doc")), postVersion(lookUp("/post/version")),
          postSymbols(lookUp("/post/symbols"))
    {
    }

    static OscAddress const& lookUp(char const* text) { return OscAddressMap::GetGlobalSymbols()[text]; }

    // Entries of the map: they live as long as the process.
    OscAddress const& presetExport;
    OscAddress const& presetSave;
    OscAddress const& presetStore;
    OscAddress const& presetLoad;
    OscAddress const& presetImport;
    OscAddress const& presetRecall;
    OscAddress const& postState;
    OscAddress const& postDoc;
    OscAddress const& postVersion;
    OscAddress const& postSymbols;
};

CommonAddresses const& CommonAddressTable()
{
    static CommonAddresses const addresses;
    return addresses;
}

// Whether the pattern without its first `skip` parts starts with the one-part address (the
// test of OscAddressPattern::StartsWith, read on the pattern itself).
bool RestStartsWith(OscAddressPattern const& pattern, unsigned long skip, OscAddress const& word) noexcept
{
    return skip < pattern.GetNumPatterns() &&
           OscAddressPattern::matchOscPattern(pattern.GetPattern(skip), word.GetPattern(0));
}

} // namespace

File OscInterface::PresetFileToSave(String const& name)
{
    File file = File::CleanPresetFilenameFromMaxMSP(name);
    if (!file.HasAnExtension())
        file.AppendExtension(".txt");
    return file;
}

// A name without extension is looked for with ".txt", the name under which "/preset/save"
// wrote it.
File OscInterface::PresetFileToLoad(String const& name)
{
    if (name.IsNotEmpty() && !File(name).HasAnExtension())
        return File::LoadFilenameFromMaxMsp(name + ".txt");
    File file = File::LoadFilenameFromMaxMsp(name);
    if (!file.HasAnExtension())
        file.AppendExtension(".txt");
    return file;
}

OscInterface::PresetFileWork OscInterface::GetPresetFileWork(OscMessage const& message,
                                                             unsigned long* setPrefixes) noexcept
{
    if (message.GetNumArguments() != 1 || message.GetArgument(0).GetType() != 's')
        return PresetFileWork::kNone;
    CommonAddresses const& a = CommonAddressTable();
    OscAddressPattern const& pattern = message.GetPattern();
    unsigned long const parts = pattern.GetNumPatterns();
    // ProcessCommonMessage's groups on what is left after `skip` "/set" parts: the preset group
    // first, then the "/set" group, which hands the rest to the object again (the post group
    // takes no message with an argument).
    for (unsigned long skip = 0; skip < parts; ++skip)
    {
        if (RestStartsWith(pattern, skip, CommonPatterns::preset()))
        {
            PresetFileWork work = PresetFileWork::kNone;
            for (OscAddress const* save : {&a.presetExport, &a.presetSave, &a.presetStore})
                if (work == PresetFileWork::kNone && pattern.MatchesAfterFirstPatterns(skip, *save))
                    work = PresetFileWork::kSave;
            for (OscAddress const* load : {&a.presetLoad, &a.presetImport, &a.presetRecall})
                if (work == PresetFileWork::kNone && pattern.MatchesAfterFirstPatterns(skip, *load))
                    work = PresetFileWork::kLoad;
            if (work != PresetFileWork::kNone)
            {
                if (setPrefixes != nullptr)
                    *setPrefixes = skip;
                return work;
            }
        }
        if (parts - skip < 2 || !RestStartsWith(pattern, skip, CommonPatterns::set()))
            break;
    }
    return PresetFileWork::kNone;
}

void OscInterface::prepareCommonAddresses()
{
    (void)CommonAddressTable();
    (void)CommonPatterns::preset();
    (void)CommonPatterns::post();
    (void)CommonPatterns::set();
}

bool OscInterface::ProcessCommonMessage(OscMessage const& message, MessageFlag const& flag)
{
    OscAddressPattern const& pattern = message.GetPattern();
    CommonAddresses const& a = CommonAddressTable();

    // Under "/set" the message comes back here through the object's handler, without the prefix.
    unsigned long setPrefixes = 0;
    PresetFileWork const work = GetPresetFileWork(message, &setPrefixes);
    if (work != PresetFileWork::kNone && setPrefixes == 0)
    {
        String const& name = message.GetArgument(0).GetValueAsString();
        if (work == PresetFileWork::kSave)
            return m_presetManager.SavePreset(PresetFileToSave(name));
        // Taken here whatever the file's lines did: the load reports the lines it refused, and
        // the message goes no further (handed on as unknown, the parts of an object that take
        // this vocabulary too would load the whole file again).
        (void)m_presetManager.LoadPreset(PresetFileToLoad(name), flag);
        return true;
    }

    if (message.GetNumArguments() == 0 && pattern.StartsWith(CommonPatterns::post()))
    {
        if (message.PatternMatches(a.postState))
        {
            SendMessage(GetCurrentStateAsOscBundle().Flattened().ToStringArray());
            return true;
        }
        if (message.PatternMatches(a.postDoc))
        {
            SendMessage(GetOscDocumentation(true).ToStringArray(false));
            return true;
        }
        if (message.PatternMatches(a.postVersion))
            return true; // printed by the host wrapper's own method
        if (message.PatternMatches(a.postSymbols))
        {
            SendMessage(OscAddressMap::GetGlobalSymbols().GetKeys());
            return true;
        }
    }

    if (pattern.GetNumPatterns() >= 2 && pattern.StartsWith(CommonPatterns::set()))
    {
        // Every leading "/set" spelt out goes at once (each would only hand the rest on with
        // kSilent); a wildcard part that matches "set" goes one level, so that no address
        // recurses without end: beyond kMaximumSetLevels the message is not taken.
        unsigned long const parts = pattern.GetNumPatterns();
        unsigned long const setHash = CommonPatterns::set().GetPatterns().GetHash(0);
        unsigned long spelt = 0;
        while (spelt + 1 < parts && pattern.GetPatterns().GetHash(spelt) == setHash)
            ++spelt;
        if (m_setLevels >= kMaximumSetLevels)
            return false;
        struct Level
        {
            unsigned int& levels;
            ~Level() { --levels; }
        } const level{++m_setLevels};
        return ProcessMessage(message.WithFirstPatternsTrimmed(spelt > 0 ? spelt : 1), MessageFlag::kSilent);
    }

    return false;
}

OscDocumentation OscInterface::GetCommonMessagesDocumentation()
{
    struct Row
    {
        char const* pattern;
        char const* types;
        char const* description;
        char const* title;
    };
    static Row const rows[] = {
        {"/post/version", "", "print the version in the Max Console", "post version"},
        {"/post/doc", "", "print the help documentation in the Max Console", "post documentation"},
        {"/post/state", "", "print the OSC status in the Max Console", "post current state"},
        {"/dump", "", "send the current state of the object through the dump outlet", "dump current state"},
        {"/preset/load", "s", "load a preset from file (.txt, .osc, .coll)", "load preset"},
        {"/preset/export", "s", "export a preset to file (.txt, .osc, .coll)", "export preset"},
        {"/status", "", "open the status window and bring it to front", "open status window"},
        {"/status/open", "", "open the status window and bring it to front", "open status window"},
        {"/status/close", "", "close the status window", "close status window"},
        {"/status/openorclose", "", "open the status window if it was closed; close it if it was opened",
         "open status window"},
        {"/status/font/size", "n", "set the font size of the status window", "font size for status window"},
        {"/help", "", "open the help window and bring it to front", "open help window"},
        {"/help/open", "", "open the help window and bring it to front", "open help window"},
        {"/help/close", "", "close the help window", "close help window"},
        {"/help/openorclose", "", "open the help window if it was closed; close it if it was opened",
         "open help window"},
        {"/help/font/size", "n", "set the font size of the help window", "font size for help window"},
    };
    OscDocumentation documentation;
    for (Row const& row : rows)
        documentation.Add(OscAddressPattern(row.pattern), String(row.types), String(row.description), String(row.title));
    return documentation;
}

} // namespace zsp
