// File work of the GUI layer: the one function through which every file dialog goes (tests and
// headless hosts replace it), and a guarded parser for XML files chosen by the user.
// Runs on the JUCE message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zgui
{

struct FileDialogRequest
{
    juce::String title;
    juce::File initialFolder;
    juce::String patterns; // for example "*.xml"
    bool save = false;     // a save dialog (asks before overwriting) rather than an open dialog
};

// The chosen file, or nothing when the user cancelled.
using FileDialogFunction = std::function<std::optional<juce::File>(FileDialogRequest const&)>;

// The default shows JUCE's modal dialog; nullptr restores it. Returns the previous function.
FileDialogFunction SetFileDialogFunction(FileDialogFunction function);
std::optional<juce::File> ChooseFile(FileDialogRequest const& request);

// Limit of XML read from outside: JUCE's parser recurses once per nested element, so deeper
// documents could exhaust the stack of Max's main thread. (The size of such files is the
// key-mapping limit of the outside-file gate.)
constexpr int maximumXmlNestingDepth = 64;

// True when the text nests elements no deeper than the limit, has no '<' inside a tag and no
// declaration or processing instruction after the document element has begun (JUCE's parser can
// loop forever on either). A conservative scan: comments and CDATA are skipped, quoted attribute values are
// not markup, anything doubtful counts as deeper.
bool XmlNestingIsWithinLimit(juce::String const& text, int limit = maximumXmlNestingDepth);
// The parsed document, or null when the text is not XML or is beyond the limits.
std::unique_ptr<juce::XmlElement> ParseXmlSafely(juce::String const& text);
// The file is read through the outside-file gate with the key-mapping limit (a fifo, a device, a
// folder or a file beyond the limit is refused before a byte is read): null with the gate's
// refusal, which names the file and its fault, in `refusal`; null with `refusal` empty when the
// text is not XML or is beyond the nesting limit.
std::unique_ptr<juce::XmlElement> ParseXmlFileSafely(juce::File const& file, std::string& refusal);

// The one way the GUI layer writes a user's file (outside::Replacement): the bytes, or the text
// as UTF-8, become the whole file, complete before it replaces the earlier one, which goes to the
// trash. False with the refusal or failure, which names the file and the reason, in `refusal`;
// the earlier file is then as it was.
bool WriteFileBytes(juce::File const& file, void const* data, std::size_t size, std::string& refusal);
bool WriteTextFile(juce::File const& file, juce::String const& text, std::string& refusal);

} // namespace zgui
