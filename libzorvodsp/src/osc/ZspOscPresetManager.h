// Saves the state of an OSC interface to a preset file and loads it back, in one of three forms
// chosen by the extension: OSC text (".txt", or no extension: one message per line), one binary
// OSC bundle packet (".osc") and the text of the host's coll object (".coll"). Listeners hear
// before and after every load and after every save.
#pragma once

#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "osc/ZspMessageFlag.h"

#include <cstdint>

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
    // for any extension but .txt, .osc and .coll; "cannot write " and the quoted path with the
    // reason when its folder does not exist (no folder is created) or the write fails (a
    // partly written file is removed).
    bool SavePreset(File const& file);

    // Reads the file and runs its messages with the caller's flag through the interface
    // (OscInterface::ApplyBundle: queued for the audio thread while the interface's messages
    // must be queued). The result is that of the run: false when a message was not handled
    // or failed (reported by the interface); true when queued. Throws NoSuchFile for a missing
    // file; unreadable files, bad extensions and malformed contents throw a plain exception
    // with their text, and nothing is run.
    bool LoadPreset(File const& file, MessageFlag const& flag);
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
    bool loadPreset(File const& file, PresetFormat const& format, MessageFlag const& flag);
    bool loadPresetFromOscBinary(File const& file, MessageFlag const& flag);

private:
    OscInterface* m_interface;
    File m_lastLoaded;
    File m_lastSaved;
    File m_lastUsed;
    bool m_loading = false;
    Vector<Listener*> m_listeners;
};

} // namespace zsp
