#include "osc/ZspOscPresetManager.h"

#include "common/ZspExceptions.h"
#include "files/ZspBinaryFile.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zsp
{

void OscPresetManager::Listener::AboutToLoadPreset(OscInterface&) {}
void OscPresetManager::Listener::PresetLoaded(OscInterface&, File const&) {}
void OscPresetManager::Listener::PresetSaved(OscInterface&, File const&) {}

OscPresetManager::OscPresetManager(OscInterface* oscInterface) noexcept : m_interface(oscInterface) {}

OscPresetManager::~OscPresetManager() = default;

void OscPresetManager::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.PushBack(listener);
}

OscPresetManager::PresetFormat OscPresetManager::formatFromExtension(File const& file)
{
    if (!file.HasAnExtension() || file.HasFileExtension(".txt"))
        return kText;
    if (file.HasFileExtension(".osc"))
        return kOscBinary;
    if (file.HasFileExtension(".coll"))
        return kColl;
    throw Exception("unexpected file extension for file " + file.GetFullPathName().Quoted('"'), ZSP_HERE);
}

bool OscPresetManager::SavePreset(File const& file)
{
    File target(file);
    if (!target.HasAnExtension())
        target.AppendExtension(".txt");
    PresetFormat const format = formatFromExtension(target);
    // A preset goes into a folder that exists: a mistyped path creates no folders.
    String const name = target.GetFullPathName();
    std::filesystem::path const path(name.GetStdString());
    std::filesystem::path const folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored))
        throw Exception("cannot write " + name.Quoted('"') + ": the folder " + String(folder.string()).Quoted('"') +
                            " does not exist",
                        ZSP_HERE);
    errno = 0;
    if (!savePreset(target, Overwrite::Allowed, format))
    {
        int const cause = errno;
        // What a failed write left (a truncated file) is removed; the file it replaced is in the
        // trash.
        if (std::filesystem::is_regular_file(path, ignored))
            std::filesystem::remove(path, ignored);
        throw Exception("cannot write " + name.Quoted('"') + ": " +
                            (cause != 0 ? String(std::strerror(cause)) : String("the file cannot be written")),
                        ZSP_HERE);
    }
    m_lastSaved = target;
    m_lastUsed = target;
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->PresetSaved(*m_interface, m_lastSaved);
    return true;
}

bool OscPresetManager::savePreset(File const& file, Overwrite const& overwrite, PresetFormat const& format) const
{
    OscBundle const state = m_interface->GetCurrentStateAsOscBundle();
    switch (format)
    {
    case kOscBinary:
        return state.SaveAsBinaryFile(file, overwrite);
    case kColl:
        return state.SaveAsCollFile(file, overwrite);
    case kText:
    default:
        return state.SaveAsTextFile(file, overwrite, String::NewLine());
    }
}

bool OscPresetManager::LoadPreset(File const& file, MessageFlag const& flag)
{
    // Only a name that leads nowhere is "not found": a folder, a fifo or a link loop by that name
    // is refused by the outside-file gate, which says what it is.
    if (!file.Exists())
        throw exceptions::NoSuchFile(file, ZSP_HERE);
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->AboutToLoadPreset(*m_interface);

    m_loading = true;
    bool result = false;
    try
    {
        result = loadPreset(file, formatFromExtension(file), flag);
    }
    catch (Exception const& e)
    {
        m_loading = false;
        throw Exception(e); // a copy: same text and location, not logged again
    }
    catch (...)
    {
        m_loading = false;
        throw;
    }
    m_lastLoaded = file;
    m_lastUsed = file;
    m_loading = false;
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->PresetLoaded(*m_interface, m_lastLoaded);
    return result;
}

bool OscPresetManager::LoadPresetFrom(OscBundle const& bundle, MessageFlag const& flag)
{
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->AboutToLoadPreset(*m_interface);
    m_loading = true;
    bool result = false;
    try
    {
        result = m_interface->processBundle(bundle, flag);
    }
    catch (...)
    {
        m_loading = false;
        throw;
    }
    // The state came from no file.
    m_lastLoaded = File::NonExistent();
    m_lastUsed = File::NonExistent();
    m_loading = false;
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->PresetLoaded(*m_interface, m_lastUsed);
    return result;
}

bool OscPresetManager::loadPreset(File const& file, PresetFormat const& format, MessageFlag const& flag)
{
    switch (format)
    {
    case kOscBinary:
        return loadPresetFromOscBinary(file, flag);
    case kColl:
        return m_interface->ApplyBundle(OscBundle::CreateFromCollFile(file), flag);
    case kText:
    default:
        return m_interface->ApplyBundle(OscBundle::CreateFromTextFile(file), flag);
    }
}

bool OscPresetManager::loadPresetFromOscBinary(File const& file, MessageFlag const& flag)
{
    // The file is a packet from outside: the decoder checks every size against what was read
    // and bounds the nesting of bundles.
    MemoryBlock const data = BinaryFile::ReadData(file, outside::formats::Preset);
    OscBundle const bundle = OscBundle::CreateFromData(data.GetData(), data.GetSize());
    return m_interface->ApplyBundle(bundle, flag);
}

} // namespace zsp
