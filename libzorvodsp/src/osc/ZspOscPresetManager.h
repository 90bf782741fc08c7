// Saves the state of an OSC interface to a preset file and loads it back, in one of three forms
// chosen by the extension: OSC text (".txt", or no extension: one message per line), one binary
// OSC bundle packet (".osc") and the text of the host's coll object (".coll"). Listeners hear
// before and after every load and after every save.
#pragma once

#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "osc/ZspMessageFlag.h"

#include "outsidefiles.h"

#include <cstdint>
#include <vector>

namespace zsp
{

class OscInterface;
class OscBundle;

class OscPresetManager
{
public:
    enum PresetFormat : std::int32_t
    {
        kText = 0,
        kOscBinary = 1,
        kColl = 2,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void AboutToLoadPreset(OscInterface& oscInterface);
        virtual void PresetLoaded(OscInterface& oscInterface, File const& file);
        virtual void PresetSaved(OscInterface& oscInterface, File const& file);
    };

    // The interface owns its manager.
    explicit OscPresetManager(OscInterface* oscInterface) noexcept;
    ~OscPresetManager();
    OscPresetManager(OscPresetManager const&) = delete;
    OscPresetManager& operator=(OscPresetManager const&) = delete;

    // Null and already registered listeners are ignored; not owned.
    void AddListener(Listener* listener);

    // Writes the interface's current state, replacing an existing file; ".txt" is added to a
    // name without extension. Throws "unexpected file extension for file " and the quoted path
    // for any extension but .txt, .osc and .coll; the writer's refusal, which names the file and
    // the reason, when it cannot be written (files/ZspFileReplacement.h: the earlier file is then
    // as it was). A text or binary preset's missing folders are made (as the writers of those
    // forms make them, never a home folder that does not exist); a coll preset's folder must
    // exist.
    bool SavePreset(File const& file);
    // The same with a state taken before (at the save's moment in message order).
    bool SavePreset(File const& file, OscBundle const& state);

    // Reads the file and runs its messages with the caller's flag through the interface
    // (OscInterface::ApplyBundle: queued for the audio thread while the interface's messages
    // must be queued). The result is that of the run: false when a message was not handled
    // or failed (reported by the interface); true when queued. Throws NoSuchFile for a missing
    // file; unreadable files, bad extensions and malformed contents throw a plain exception
    // with their text, and nothing is run.
    //
    // A preset may load presets (a message that OscInterface::GetPresetFileWork calls a load,
    // in any of the three formats): each such message is replaced, on this thread and before
    // anything runs, by the messages of the file it names, read the same way (under "/set"
    // with "/set" before each of them). So the audio thread never reads a file for a preset,
    // and the messages run in the order of the files' lines. A load that cannot be read is
    // reported as its message would be ("when processing "/preset/load ...". Reason: ..."),
    // the rest runs, and the result is false. So is a load that would go round in a cycle
    // ("preset cycle: "a.txt" loads "b.txt" which loads "a.txt""; a long chain is cut in the
    // middle: "... (12 more) which loads ..."), nest presets more than kMaximumNesting deep, or
    // make one load read more than kMaximumFilesPerLoad files, kMaximumBytesPerLoad bytes or
    // OscLimits::kMaximumPresetMessages messages.
    // Listeners hear of the load they asked for only.
    //
    // What the host sets is not taken from a preset: a "/dsp/samplerate" or "/dsp/buffersize"
    // line (a processor's state holds them) is skipped, and when its value differs from the
    // host's one note says so, naming the value kept.
    bool LoadPreset(File const& file, MessageFlag const& flag);

    // The files in one chain of presets loading presets, the first included.
    static constexpr unsigned int kMaximumNesting = 16;
    // What one load may read, nested presets included (repeated ones counted each time): a few
    // partial presets are plausible, hundreds are a mistake; the bytes are those of the largest
    // preset file.
    static constexpr unsigned int kMaximumFilesPerLoad = 256;
    static constexpr std::uint64_t kMaximumBytesPerLoad = outside::formats::Preset.maxBytes;
    // The same steps for a state held in a bundle: listeners told, the bundle run through the
    // interface's processBundle, and the remembered files set to File::NonExistent(). An
    // exception leaves the files as they were, tells no listener PresetLoaded and passes on.
    bool LoadPresetFrom(OscBundle const& bundle, MessageFlag const& flag);

    bool IsLoading() const noexcept { return m_loading; }
    File const& GetLastLoadedFile() const noexcept { return m_lastLoaded; }
    File const& GetLastSavedFile() const noexcept { return m_lastSaved; }
    File const& GetLastUsedFile() const noexcept { return m_lastUsed; }

    // No extension or ".txt": text; ".osc": binary; ".coll": coll; else the extension error.
    static PresetFormat formatFromExtension(File const& file);

    bool savePreset(File const& file, Overwrite const& overwrite, PresetFormat const& format) const;
    bool savePreset(File const& file, Overwrite const& overwrite, PresetFormat const& format,
                    OscBundle const& state) const;
    bool loadPreset(File const& file, PresetFormat const& format, MessageFlag const& flag);
    bool loadPresetFromOscBinary(File const& file, MessageFlag const& flag);

private:
    // A preset being read or run, as the chain of nested loads names it.
    struct ChainLink
    {
        File file;
        bool identified; // the device and inode below were read
        std::uint64_t device;
        std::uint64_t inode;
    };
    class InChain;

    // The file's messages, read in its format (nothing expanded) and counted against the
    // messages of the load.
    OscBundle readPresetFile(File const& file, PresetFormat const& format);
    // The nested loads of the bundle replaced by what they load; false when one was refused.
    bool expandNestedPresets(OscBundle& bundle);
    // The host's settings (OscInterface::DescribeHostSetting) left out of what a load applies;
    // the texts of those whose value differs from the host's go to `kept`.
    void skipHostSettings(OscBundle& bundle, StringArray& kept) const;
    // Throws the refusal of `file` as the next link of the chain; else enters it.
    void enterChain(File const& file);
    String describeChain(File const& next) const;
    // NoSuchFile unless the file exists.
    static void checkPresetExists(File const& file);

    OscInterface* m_interface;
    File m_lastLoaded;
    File m_lastSaved;
    File m_lastUsed;
    bool m_loading = false;
    Vector<Listener*> m_listeners;
    // The presets being loaded, outermost first, and what the current load has read.
    std::vector<ChainLink> m_chain;
    unsigned int m_filesRead = 0;
    std::uint64_t m_bytesRead = 0;
    unsigned long m_messagesRead = 0;
};

} // namespace zsp
