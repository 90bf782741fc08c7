// libFuzzer target of the key-mapping file loader (built with -DZORVO_FUZZ=ON; see
// scripts/fuzz-keymappings.sh).
//
// Any file must either load into the shared shortcut set or be refused: no crash, no sanitizer
// report, no exception. The nesting guard in front of JUCE's recursive parser must never let a
// document through whose parsed tree is deeper than the limit.
#include "common/ZguiFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// Commands as the windows register them, so that restored mappings find their targets.
class Commands : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({0x9000, 0x9001, 0x9002, 0x6000}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("command " + juce::String(id), "a command", "window", 0);
        info.addDefaultKeypress('a' + (id & 7), juce::ModifierKeys::ctrlModifier);
    }
    bool perform(InvocationInfo const&) override { return true; }
};

struct Environment
{
    Environment()
    {
        manager.registerAllCommandsForTarget(&commands);
    }
    juce::ScopedJuceInitialiser_GUI runtime;
    juce::ApplicationCommandManager manager;
    Commands commands;
};

int Depth(juce::XmlElement const& root)
{
    int deepest = 0;
    std::vector<std::pair<juce::XmlElement const*, int>> pending{{&root, 1}};
    while (!pending.empty())
    {
        auto const [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (auto* child : element->getChildIterator())
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Environment environment;
    // As juce::File::loadFileAsString reads a file (UTF-8, UTF-16 with byte-order mark).
    juce::String const text = juce::String::createStringFromData(data, static_cast<int>(size));
    std::unique_ptr<juce::XmlElement> const xml = zgui::ParseXmlSafely(text);
    if (xml == nullptr)
        return 0;
    if (Depth(*xml) > zgui::maximumXmlNestingDepth)
        __builtin_trap(); // the guard let through what the parser recursed into too deeply
    juce::KeyPressMappingSet& mappings = *environment.manager.getKeyMappings();
    mappings.restoreFromXml(*xml);
    mappings.createXml(false);
    return 0;
}
