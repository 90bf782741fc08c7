// The "/keymapping" vocabulary of the window manager and its two file operations. The shortcuts
// are the key-press mapping set of the process-wide command manager: one set for every window
// and object of the process, so an export or a load concerns all of them.
#include "common/ZguiMaxMspWindowManager.h"

#include "common/ZguiCommon.h"
#include "common/ZguiFiles.h"
#include "common/ZguiOscArguments.h"

#include "files/ZspFileReplacement.h"
#include "outsidefiles.h"

#include <cerrno>

#include <sys/stat.h>

namespace zgui
{

namespace
{

juce::File ToJuceFile(zsp::File const& file) { return juce::File(ToJuce(file.GetFullPathName())); }

// A name from a message: Max's path forms cleaned, the extension made ".xml".
zsp::File KeyMappingFile(zsp::String const& name) { return zsp::File::CleanMaxMspFilename(name).WithAnotherExtension("xml"); }

// The name as the message gives it, before ".xml" is put on it: a device, a fifo, a socket, a
// folder or a loop of links there is refused in the words of the gate of its side ("\"/dev/zero\"
// is a character device, not a file"), as every reader and writer refuses it, rather than looked
// for or written as "/dev/zero.xml" beside it. Nothing there, or a regular file, passes.
bool NamedAsAFile(zsp::String const& name, bool writing, std::string& refusal)
{
    std::string const path = zsp::File::CleanMaxMspFilename(name).GetFullPathName().GetStdString();
    if (writing)
        return outside::CheckWriteTarget(path, refusal);
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0 ? S_ISREG(info.st_mode) : (errno == ENOENT || errno == ENOTDIR))
        return true;
    // What stands there is no regular file: the reading gate says what it is, before a byte is
    // read (it never waits on a fifo).
    outside::File const opened = outside::Open(path, outside::formats::KeyMapping, refusal);
    return opened.IsOpen();
}

} // namespace

bool MaxMspWindowManager::SaveKeyMappingInXmlFile(zsp::File const& file)
{
    // The file's folder is made (never a home folder that does not exist), or the writers' words
    // for why it cannot be ("Not a directory", "Permission denied (its folder ... is not
    // writable)", a home folder that does not exist).
    std::string why;
    if (!zsp::MakeFolderFor(file, why))
    {
        noteRefusalReason(zsp::String(why));
        return false;
    }
    juce::KeyPressMappingSet* const mappings = GetApplicationCommandManager().getKeyMappings();
    if (mappings == nullptr)
        return false;
    std::unique_ptr<juce::XmlElement> const xml = mappings->createXml(false);
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.lineWrapLength = 200;
    // Written whole before it replaces the earlier file (which goes to the trash). What keeps it
    // from being written is the reason of the message's report.
    std::string refusal = "no key mappings to write";
    bool const saved = xml != nullptr && WriteTextFile(ToJuceFile(file), xml->toString(format), refusal);
    zsp::String const path = file.GetFullPathName().Quoted('"');
    if (saved)
        SendMessage(zsp::String("file ") + path + zsp::String(" saved"));
    else // one error line, the message's report: what failed, then why
        noteRefusalReason(zsp::String("error saving ") + path + zsp::String(" file: ") + zsp::String(refusal));
    return saved;
}

bool MaxMspWindowManager::LoadKeyMappingInXmlFile(zsp::File const& file)
{
    juce::KeyPressMappingSet* const mappings = GetApplicationCommandManager().getKeyMappings();
    if (mappings == nullptr)
        return false;
    // JUCE's parser recurses once per nested element: the guarded parser refuses deep or huge
    // documents instead of letting them exhaust the main thread's stack.
    std::string refusal;
    std::unique_ptr<juce::XmlElement> const xml = ParseXmlFileSafely(ToJuceFile(file), refusal);
    zsp::String const path = file.GetFullPathName().Quoted('"');
    // Nothing is posted here for a file that cannot be read; the report of the message says why:
    // a fifo, a device, a folder, a file beyond the limit in the gate's words.
    if (xml == nullptr)
    {
        if (!file.Exists())
            noteRefusalReason("cannot read " + path + ": no such file");
        else if (!refusal.empty())
            noteRefusalReason(zsp::String(refusal));
        else
            noteRefusalReason("cannot read " + path + ": not an XML file (or nested too deeply)");
        return false;
    }
    bool const restored = mappings->restoreFromXml(*xml);
    if (restored)
        SendMessage(zsp::String("file ") + path + zsp::String(" loaded"));
    else // one error line, the message's report: what failed, then why
        noteRefusalReason(zsp::String("error loading ") + path + zsp::String(" file: ") + path +
                          zsp::String(" is not a key-mapping file (no KEYMAPPINGS element)"));
    return restored;
}

bool MaxMspWindowManager::processKeyMappingMessage(zsp::OscMessage const& message)
{
    bool const none = message.GetNumArguments() == 0;
    std::optional<zsp::String> const name = oscargs::Text(message);
    bool const exporting = name && message.PatternMatches("/keymapping/export");
    if (exporting || (name && message.PatternMatches("/keymapping/load")))
    {
        // "/dev/full" and "/dev/zero" are refused as the devices they are, not taken as
        // "/dev/full.xml" and "/dev/zero.xml".
        std::string refusal;
        if (!NamedAsAFile(*name, exporting, refusal))
        {
            noteRefusalReason(zsp::String(refusal));
            return false;
        }
        return exporting ? SaveKeyMappingInXmlFile(KeyMappingFile(*name)) : LoadKeyMappingInXmlFile(KeyMappingFile(*name));
    }
    if (none && (message.PatternMatches("/keymapping/open") || message.PatternMatches("/keymapping")))
    {
        keyMappingWindow.SetVisibleAndToFront();
        return true;
    }
    if (none && message.PatternMatches("/keymapping/close"))
    {
        keyMappingWindow.setVisible(false);
        keyMappingWindow.removeFromDesktop();
        return true;
    }
    if (none && message.PatternMatches("/keymapping/openorclose"))
    {
        if (keyMappingWindow.isVisible())
        {
            keyMappingWindow.setVisible(false);
            keyMappingWindow.removeFromDesktop();
        }
        else
        {
            keyMappingWindow.SetVisibleAndToFront();
        }
        return true;
    }
    if (std::optional<bool> const active = oscargs::Boolean(message);
        active && message.PatternMatches("/keymapping/active"))
    {
        keyMappingsActive = *active;
        GetApplicationCommandManager().commandStatusChanged();
        return true;
    }
    return false;
}

} // namespace zgui
