#include "osc/ZspOscPresetManager.h"

#include "common/ZspExceptions.h"
#include "files/ZspBinaryFile.h"
#include "files/ZspFileReplacement.h"
#include "files/ZspFileWriter.h"
#include "files/ZspOutsideFile.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscLimits.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace zsp
{

namespace
{

// Ends what OscInterface::BeginLoadedState noted, however the load ends.
struct LoadedStateScope
{
    OscInterface& interface;
    ~LoadedStateScope() { interface.EndLoadedState(); }
};

} // namespace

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

bool OscPresetManager::SavePreset(File const& file) { return SavePreset(file, m_interface->GetCurrentStateAsOscBundle()); }

bool OscPresetManager::SavePreset(File const& file, OscBundle const& state)
{
    File target(file);
    if (!target.HasAnExtension())
    {
        CheckNameForWriting(target); // "/dev/full" is the device it is, not the stem of "/dev/full.txt"
        target.AppendExtension(".txt");
    }
    PresetFormat const format = formatFromExtension(target);
    // What the loader would refuse is not written (what an object saves, it can load).
    if (String const refused = OscLimits::PresetStateRefusal(
            state, format == kOscBinary ? ".osc" : format == kColl ? ".coll" : ".txt");
        refused.IsNotEmpty())
        throw Exception("cannot write " + target.GetFullPathName().Quoted('"') + ": " + refused, ZSP_HERE);
    // The writer refuses a folder that does not exist (a mistyped path creates no folders) and
    // throws whatever keeps the file from being written whole, the earlier file then as it was.
    if (!savePreset(target, Overwrite::Allowed, format, state))
        throw Exception("cannot write " + target.GetFullPathName().Quoted('"') + ": the state cannot be encoded",
                        ZSP_HERE);
    m_lastSaved = target;
    m_lastUsed = target;
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->PresetSaved(*m_interface, m_lastSaved);
    return true;
}

bool OscPresetManager::savePreset(File const& file, Overwrite const& overwrite, PresetFormat const& format) const
{
    return savePreset(file, overwrite, format, m_interface->GetCurrentStateAsOscBundle());
}

bool OscPresetManager::savePreset(File const& file, Overwrite const& overwrite, PresetFormat const& format,
                                  OscBundle const& state) const
{
    // Every failure is thrown with its reason (which names the file), for the console. The
    // text and binary forms make the folders of their file, the coll form none.
    switch (format)
    {
    case kOscBinary:
    {
        std::optional<std::string> const bytes = state.ToBinaryFileBytes();
        if (!bytes)
            return false;
        file.OverwriteIfNeeded(overwrite);
        FileWriter::MakeFolderFor(file);
        WriteWholeFile(file, overwrite, *bytes);
        return true;
    }
    case kColl:
    {
        String const text = state.ToCollFileText();
        WriteWholeFile(file, overwrite, std::string_view(text.c_str(), text.Length()));
        return true;
    }
    case kText:
    default:
    {
        File target(file);
        if (!target.HasAnExtension())
        {
            CheckNameForWriting(target); // a device is not the stem of a new name
            target.AppendExtension(".txt");
        }
        String const text = state.ToPresetText(String::NewLine());
        WriteWholeFile(target, overwrite, std::string_view(text.c_str(), text.Length()), Folders::Made);
        return true;
    }
    }
}

void OscPresetManager::checkPresetExists(File const& file)
{
    // No file at the name (nothing, a folder, a link that leads nowhere): not found, in the
    // outside-file gate's words where something is there ("\"PATH\" is a folder, not a file").
    if (!file.ExistsAsFile())
        throw NoFileAt(file, ZSP_HERE);
}

bool OscPresetManager::LoadPreset(File const& file, MessageFlag const& flag)
{
    checkPresetExists(file);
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
        OscBundle state = bundle;
        m_interface->BeginLoadedState(state);
        LoadedStateScope const scope{*m_interface};
        result = m_interface->processBundle(state, flag);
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

// ---- presets that load presets ----

// The file's place in the chain for as long as it is read and run.
class OscPresetManager::InChain
{
public:
    InChain(OscPresetManager& manager, File const& file) : m_manager(manager) { manager.enterChain(file); }
    ~InChain() { m_manager.m_chain.pop_back(); }
    InChain(InChain const&) = delete;
    InChain& operator=(InChain const&) = delete;

private:
    OscPresetManager& m_manager;
};

void OscPresetManager::enterChain(File const& file)
{
    ChainLink link{file, false, 0, 0};
    std::uint64_t bytes = 0;
    // The same file under another name (a link, a relative path) is the same link.
    struct stat status;
    if (::stat(file.GetFullPathName().c_str(), &status) == 0)
    {
        link.identified = true;
        link.device = static_cast<std::uint64_t>(status.st_dev);
        link.inode = static_cast<std::uint64_t>(status.st_ino);
        if (S_ISREG(status.st_mode))
            bytes = static_cast<std::uint64_t>(status.st_size);
    }
    auto const same = [&link](ChainLink const& other) {
        if (link.identified && other.identified)
            return link.device == other.device && link.inode == other.inode;
        return link.file.GetFullPathName() == other.file.GetFullPathName();
    };
    if (std::any_of(m_chain.begin(), m_chain.end(), same))
        throw Exception("preset cycle: " + describeChain(file), ZSP_HERE);
    if (m_chain.size() >= kMaximumNesting)
        throw Exception("presets nested more than " + String(kMaximumNesting) + " deep: " + describeChain(file),
                        ZSP_HERE);
    if (m_chain.empty())
    {
        m_filesRead = 0;
        m_bytesRead = 0;
        m_messagesRead = 0;
    }
    if (m_filesRead + 1 > kMaximumFilesPerLoad)
        throw Exception("one preset load reads at most " + String(kMaximumFilesPerLoad) + " files: " +
                            file.GetFullPathName().Quoted('"') + " is one too many",
                        ZSP_HERE);
    // (A file beyond the limit alone is refused by the outside-file gate, as a preset too large.)
    if (bytes <= kMaximumBytesPerLoad && bytes > kMaximumBytesPerLoad - m_bytesRead)
        throw Exception("one preset load reads at most " + String(kMaximumBytesPerLoad >> 20) + " MiB: " +
                            file.GetFullPathName().Quoted('"') + " goes beyond",
                        ZSP_HERE);
    ++m_filesRead;
    m_bytesRead += bytes;
    m_chain.push_back(std::move(link));
}

String OscPresetManager::describeChain(File const& next) const
{
    // A long chain keeps its two ends: the first two presets, how many are left out, and the
    // last two before `next`.
    std::size_t const count = m_chain.size();
    String text;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (count > 5 && i == 2)
        {
            text << "... (" << String(static_cast<unsigned long>(count - 4)) << " more) which loads ";
            i = count - 3;
            continue;
        }
        text << m_chain[i].file.GetFullPathName().Quoted('"') << (i == 0 ? " loads " : " which loads ");
    }
    return text + next.GetFullPathName().Quoted('"');
}

bool OscPresetManager::expandNestedPresets(OscBundle& bundle)
{
    bool allRead = true;
    for (OscBundle::Element& element : bundle)
    {
        if (OscBundle* nested = element.GetBundle())
        {
            allRead = expandNestedPresets(*nested) && allRead;
            continue;
        }
        OscMessage const* message = element.GetMessage();
        unsigned long setPrefixes = 0;
        if (message == nullptr ||
            OscInterface::GetPresetFileWork(*message, &setPrefixes) != OscInterface::PresetFileWork::kLoad)
            continue;
        try
        {
            File const file = OscInterface::PresetFileToLoad(message->GetArgument(0).GetValueAsString());
            checkPresetExists(file);
            OscBundle loaded;
            {
                InChain const link(*this, file);
                loaded = readPresetFile(file, formatFromExtension(file));
                allRead = expandNestedPresets(loaded) && allRead;
            }
            // What "/set" does to the load it does to each message loaded: any number of
            // prefixes runs them with kSilent.
            if (setPrefixes > 0)
                loaded.PrependPattern(CommonPatterns::set());
            element = OscBundle::Element(std::move(loaded));
        }
        catch (exceptions::ExceptionalWarning const& warning)
        {
            m_interface->handleException(warning, *message, {MaxConsoleNotifier::Notification::kWarning});
            element = OscBundle::Element(OscBundle());
            allRead = false;
        }
        catch (std::exception const& error)
        {
            m_interface->handleException(error, *message, {MaxConsoleNotifier::Notification::kError});
            element = OscBundle::Element(OscBundle());
            allRead = false;
        }
    }
    return allRead;
}

namespace
{

// The messages of an OSC packet, counted from its elements' sizes without decoding them, up to
// one more than `limit`; in a malformed packet what was found (the decoder then says what is
// wrong).
unsigned long CountPacketMessages(char const* data, unsigned long size, unsigned long limit, int depth = 0)
{
    if (size < 8 || std::memcmp(data, "#bundle", 8) != 0)
        return size > 0 ? 1 : 0;
    if (depth > 64)
        return 0;
    unsigned long count = 0;
    for (unsigned long at = 16; at + 4 <= size && count <= limit;)
    {
        auto const byte = [&](unsigned long k) { return static_cast<unsigned long>(static_cast<unsigned char>(data[at + k])); };
        unsigned long const elementSize = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        at += 4;
        if (elementSize > size - at)
            break;
        count += CountPacketMessages(data + at, elementSize, limit - count, depth + 1);
        at += elementSize;
    }
    return count;
}

// The messages of a bundle, those of its nested bundles included.
unsigned long CountMessages(OscBundle const& bundle)
{
    unsigned long count = 0;
    for (OscBundle::Element const& element : bundle)
        count += element.GetBundle() != nullptr ? CountMessages(*element.GetBundle()) : 1;
    return count;
}

} // namespace

OscBundle OscPresetManager::readPresetFile(File const& file, PresetFormat const& format)
{
    OscBundle bundle;
    switch (format)
    {
    case kOscBinary:
    {
        // The file is a packet from outside: the decoder checks every size against what was
        // read and bounds the nesting of bundles; its refusal is named with the file.
        MemoryBlock const data = BinaryFile::ReadData(file, outside::formats::Preset);
        // Counted from the element sizes before any is decoded: the millions of tiny messages that
        // fit in a preset file would take gigabytes.
        if (CountPacketMessages(data.GetData(), data.GetSize(), OscLimits::kMaximumPresetMessages - m_messagesRead) >
            OscLimits::kMaximumPresetMessages - m_messagesRead)
            throw Exception("one preset load applies at most " + String(OscLimits::kMaximumPresetMessages) +
                                " messages: " + file.GetFullPathName().Quoted('"') + " goes beyond",
                            ZSP_HERE);
        try
        {
            bundle = OscBundle::CreateFromData(data.GetData(), data.GetSize());
        }
        catch (Exception const& refused)
        {
            refused.MarkReported(); // its text goes on in this one
            throw Exception(file.GetFullPathName().Quoted('"') + ": " + String(refused.what()), ZSP_HERE);
        }
        break;
    }
    case kColl:
    case kText:
    default:
    {
        // Counted before any line is parsed: a file of millions of lines more is refused in the
        // time it takes to read it.
        bool const coll = format == kColl;
        unsigned long const left = OscLimits::kMaximumPresetMessages - m_messagesRead;
        if (std::optional<unsigned long> const line = OscBundle::FindPresetLineBeyond(file, coll, left))
        {
            if (m_messagesRead == 0)
                throw Exception(file.GetFullPathName().Quoted('"') + ", line " + String(*line) + ": more than " +
                                    String(OscLimits::kMaximumPresetMessages) + " messages in one preset",
                                ZSP_HERE);
            throw Exception("one preset load applies at most " + String(OscLimits::kMaximumPresetMessages) +
                                " messages: " + file.GetFullPathName().Quoted('"') + " goes beyond",
                            ZSP_HERE);
        }
        bundle = coll ? OscBundle::CreateFromCollFile(file) : OscBundle::CreateFromTextFile(file);
        break;
    }
    }
    // (Counted before they were read; this holds the file that grew meanwhile too.)
    unsigned long const messages = CountMessages(bundle);
    if (messages > OscLimits::kMaximumPresetMessages - m_messagesRead)
        throw Exception("one preset load applies at most " + String(OscLimits::kMaximumPresetMessages) +
                            " messages: " + file.GetFullPathName().Quoted('"') + " goes beyond",
                        ZSP_HERE);
    m_messagesRead += messages;
    return bundle;
}

void OscPresetManager::skipHostSettings(OscBundle& bundle, StringArray& kept) const
{
    OscBundle applied;
    applied.SetTimeTag(bundle.GetTimeTag());
    for (OscBundle::Element& element : bundle)
    {
        if (OscBundle* nested = element.GetBundle())
            skipHostSettings(*nested, kept);
        else if (OscMessage const* message = element.GetMessage())
        {
            if (std::optional<String> const stays = m_interface->DescribeHostSetting(*message))
            {
                String const note = message->ToString().Quoted('"') + " skipped, " + *stays + " kept";
                if (stays->IsNotEmpty() && !kept.Contains(note))
                    kept.PushBack(note);
                continue;
            }
        }
        applied.AddElement(std::move(element));
    }
    bundle = std::move(applied);
}

bool OscPresetManager::loadPreset(File const& file, PresetFormat const& format, MessageFlag const& flag)
{
    // Run inside the chain too: a load that reaches this manager again while the messages run
    // (through an object's own handler) meets the same refusals.
    InChain const link(*this, file);
    OscBundle bundle = readPresetFile(file, format);
    bool const allRead = expandNestedPresets(bundle);
    StringArray kept;
    skipHostSettings(bundle, kept);
    if (!kept.IsEmpty())
        m_interface->SendMessage(file.GetFullPathName().Quoted('"') + ": " + kept.Flattened("; "));
    // Run here (not queued), the refusals beyond the first ones are only counted.
    struct Limited
    {
        OscInterface& interface;
        ~Limited() { interface.endRefusalReportLimit(); }
    };
    m_interface->limitRefusalReports(OscLimits::kMaximumReportedRefusals);
    Limited const limited{*m_interface};
    m_interface->BeginLoadedState(bundle);
    LoadedStateScope const scope{*m_interface};
    bool const applied = m_interface->ApplyBundle(bundle, flag);
    unsigned long const unreported = m_interface->endRefusalReportLimit();
    if (unreported > 0)
        m_interface->Send({MaxConsoleNotifier::Notification::kError},
                          String(unreported) + " more messages of " + file.GetFullPathName().Quoted('"') +
                              " refused (the first " + String(OscLimits::kMaximumReportedRefusals) +
                              " are reported one by one)");
    return applied && allRead;
}

bool OscPresetManager::loadPresetFromOscBinary(File const& file, MessageFlag const& flag)
{
    return loadPreset(file, kOscBinary, flag);
}

} // namespace zsp
