#include "common/ZguiFiles.h"

#include "outsidefiles.h"

namespace zgui
{

namespace
{

std::optional<juce::File> ShowJuceDialog(FileDialogRequest const& request)
{
    juce::FileChooser chooser(request.title, request.initialFolder, request.patterns, true, false, nullptr);
    bool const chosen = request.save ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen();
    if (!chosen)
        return std::nullopt;
    return chooser.getResult();
}

FileDialogFunction& CurrentFunction()
{
    static FileDialogFunction function = ShowJuceDialog;
    return function;
}

} // namespace

FileDialogFunction SetFileDialogFunction(FileDialogFunction function)
{
    FileDialogFunction previous = CurrentFunction();
    CurrentFunction() = function ? std::move(function) : FileDialogFunction(ShowJuceDialog);
    return previous;
}

std::optional<juce::File> ChooseFile(FileDialogRequest const& request) { return CurrentFunction()(request); }

bool XmlNestingIsWithinLimit(juce::String const& text, int limit)
{
    int depth = 0;
    bool insideDocument = false;
    auto p = text.getCharPointer();
    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (p.compareUpTo(juce::CharPointer_ASCII("<!--"), 4) == 0)
        {
            p += 4; // the parser, too, looks for the end after the opening marker
            int const end = juce::CharacterFunctions::indexOf(p, juce::CharPointer_ASCII("-->"));
            if (end < 0)
                return false; // unterminated
            p += end + 3;
            continue;
        }
        if (p.compareUpTo(juce::CharPointer_ASCII("<![CDATA["), 9) == 0)
        {
            p += 9;
            int const end = juce::CharacterFunctions::indexOf(p, juce::CharPointer_ASCII("]]>"));
            if (end < 0)
                return false;
            p += end + 3;
            continue;
        }
        if (p.compareUpTo(juce::CharPointer_ASCII("<?"), 2) == 0 && !insideDocument)
        {
            // The parser skips a prolog's declaration up to "?>", whatever it holds: so does
            // the scan, to see the text as the parser will.
            p += 2;
            int const end = juce::CharacterFunctions::indexOf(p, juce::CharPointer_ASCII("?>"));
            if (end < 0)
                return false;
            p += end + 2;
            continue;
        }
        if (p.compareUpTo(juce::CharPointer_ASCII("<!DOCTYPE"), 9) == 0 && !insideDocument)
        {
            // The parser ends a document type declaration where its '<' and '>' balance, whatever
            // they belong to (a comment's opening marker included): so does the scan, or what it
            // took for a comment could hide the document element from it.
            p += 9;
            for (int open = 1; open > 0;)
            {
                if (p.isEmpty())
                    return false; // unterminated
                juce::juce_wchar const c = p.getAndAdvance();
                if (c == '<')
                    ++open;
                else if (c == '>')
                    --open;
            }
            continue;
        }
        ++p;
        if (*p == '?' || *p == '!')
        {
            // Declarations and processing instructions do not nest; before the document element
            // they are the prolog. Inside or after it JUCE's parser can loop forever on them
            // (for example "<?" in an element's text), and no key-mapping file holds one there.
            if (insideDocument)
                return false;
            continue;
        }
        if (*p == '/')
        {
            // The parser takes everything up to the next '>' as the closing tag.
            int const end = juce::CharacterFunctions::indexOf(p, juce::CharPointer_ASCII(">"));
            if (end < 0)
                return false;
            p += end + 1;
            --depth;
            continue;
        }
        insideDocument = true;
        if (++depth > limit)
            return false;
        // An empty-element tag closes itself: find its end and look for "/>". A '>' or "/>"
        // inside a quoted attribute value belongs to the value, not to the tag.
        juce::juce_wchar previous = 0;
        juce::juce_wchar quote = 0;
        while (!p.isEmpty())
        {
            juce::juce_wchar const c = *p;
            // XML has no '<' inside a tag, quoted or not (JUCE writes "&lt;"); JUCE's parser
            // can loop forever on one.
            if (c == '<')
                return false;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
            previous = c;
            ++p;
        }
        if (previous == '/')
            --depth;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely(juce::String const& text)
{
    if (!XmlNestingIsWithinLimit(text))
        return nullptr;
    return juce::XmlDocument::parse(text);
}

std::unique_ptr<juce::XmlElement> ParseXmlFileSafely(juce::File const& file, std::string& refusal)
{
    std::string bytes;
    if (!outside::ReadWhole(file.getFullPathName().toStdString(), outside::formats::KeyMapping, bytes, refusal))
        return nullptr;
    // Decoded as juce::File::loadFileAsString decodes a file (UTF-8, or UTF-16 with a byte-order
    // mark).
    return ParseXmlSafely(juce::String::createStringFromData(bytes.data(), static_cast<int>(bytes.size())));
}

bool WriteFileBytes(juce::File const& file, void const* data, std::size_t size, std::string& refusal)
{
    return outside::WriteWhole(file.getFullPathName().toStdString(),
                               std::string_view(static_cast<char const*>(data), size), refusal);
}

bool WriteTextFile(juce::File const& file, juce::String const& text, std::string& refusal)
{
    juce::String::CharPointerType const bytes = text.toUTF8();
    return WriteFileBytes(file, bytes.getAddress(), bytes.sizeInBytes() - 1, refusal);
}

} // namespace zgui
