/*
 * Holds an element tree as linked chains of children and attributes and writes it out by
 * recursion. Both chains keep the order of insertion, which is also the order of the output.
 * WriteToStream puts the optional declaration and prolog first and then hands the root to
 * writeElementAsText, which calls itself for child elements and passes the indentation down.
 * Attribute values and text content go through one escaping function, while names and the prolog
 * are written as they are.
 */
#include "utils/ZspXmlElement.h"

#include "common/ZspApiInfos.h"
#include "common/ZspCharPointer_UTF8.h"
#include "common/ZspDate.h"
#include "memory/ZspMemoryOutputStream.h"

namespace zsp
{

namespace
{

// Name of the attribute that holds a text element's content.
String const zorvo_xmltextContentAttributeName("text");

char const* const lineEnd = "\r\n";

} // namespace

namespace XmlOutputFunctions
{

namespace
{

// Printable ASCII minus " & < > ^ and `; nothing above 127.
bool isLegalXmlChar(char32_t c) noexcept
{
    // A bit set of 128 entries: c >> 3 selects one of 16 bytes and c & 7 the bit in it, so code 65
    // is bit 1 of byte 8. The test c < 128 has to come first, as it keeps the index inside the
    // table.
    static unsigned char const legalChars[] = {0,   0,   0,   0,   187, 255, 255, 175,
                                               255, 255, 255, 191, 254, 255, 255, 127};
    return c < 128 && (legalChars[c >> 3] & (1u << (c & 7))) != 0;
}

void writeDecimal(MemoryOutputStream& out, char32_t value)
{
    // A 32-bit value has at most 10 digits, so the buffer suffices. Digits are produced from the
    // last to the first and then written backwards: 233 is stored as 3, 3, 2. The do loop makes
    // zero come out as "0".
    char digits[12];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        out.WriteByte(digits[--count]);
}

// Up to the first zero code point of text.
void escapeIllegalXmlChars(MemoryOutputStream& out, String const& text, bool escapeLineEnds)
{
    CharPointer_UTF8 cursor = text.GetCharPointerUTF8();
    // Works on whole code points, not bytes, so a character outside ASCII becomes a single
    // reference: U+00E9 is written as &#233;.
    for (;;)
    {
        char32_t const c = cursor.GetAndAdvance();
        if (c == 0)
            break;
        if (isLegalXmlChar(c))
        {
            out.WriteByte(static_cast<char>(c));
            continue;
        }
        switch (c)
        {
        case '"': out << "&quot;"; break;
        case '&': out << "&amp;"; break;
        case '<': out << "&lt;"; break;
        case '>': out << "&gt;"; break;
        case '\n':
        case '\r':
            // Text content keeps its line ends as they are. In attribute values they become &#10;
            // and &#13;, because an XML reader would otherwise normalise them to blanks.
            if (!escapeLineEnds)
            {
                out.WriteByte(static_cast<char>(c));
                break;
            }
            [[fallthrough]];
        default:
            out << "&#";
            writeDecimal(out, c);
            out << ";";
            break;
        }
    }
}

void writeBlanks(MemoryOutputStream& out, int count)
{
    // A negative count stands for output without indentation; without this check the cast would
    // turn it into a huge unsigned number.
    if (count > 0)
        out.WriteRepeatedByte(' ', static_cast<unsigned long>(count));
}

} // namespace

} // namespace XmlOutputFunctions

XmlElement::XmlElement(char const* name) : elementName(name != nullptr ? String(name) : String()) {}

XmlElement::~XmlElement()
{
    // The next pointer is read before the delete, since it lives in the node being freed. Deleting
    // a child frees its own subtree but not its siblings, so the chain is walked here; recursion
    // depth follows the depth of the tree, not its width.
    for (XmlElement* child = firstChild; child != nullptr;)
    {
        XmlElement* const next = child->nextSibling;
        delete child;
        child = next;
    }
    for (AttributeEntry* entry = firstAttribute; entry != nullptr;)
    {
        AttributeEntry* const next = entry->next;
        delete entry;
        entry = next;
    }
}

void XmlElement::SetAttribute(String const& name, String const& value)
{
    // The slot points at the link itself, first the head and then each next field, so appending to
    // an empty list needs no special case. Replacing a value leaves the attribute at its old place
    // in the output.
    AttributeEntry** slot = &firstAttribute;
    for (; *slot != nullptr; slot = &(*slot)->next)
    {
        if ((*slot)->name == name)
        {
            (*slot)->value = value;
            return;
        }
    }
    *slot = new AttributeEntry{nullptr, name, value};
}

String XmlElement::GetStringAttribute(String const& name) const
{
    for (AttributeEntry const* entry = firstAttribute; entry != nullptr; entry = entry->next)
        if (entry->name == name)
            return entry->value;
    return {};
}

void XmlElement::AddChildElement(XmlElement* child)
{
    if (child == nullptr)
        return;
    // Walks the whole chain, so each append takes time in proportion to the children already
    // present. The child must not belong to a tree yet, because each parent deletes its own chain.
    XmlElement** slot = &firstChild;
    while (*slot != nullptr)
        slot = &(*slot)->nextSibling;
    *slot = child;
}

void XmlElement::AddTextElement(String const& text)
{
    auto* const element = new XmlElement("");
    element->SetAttribute(zorvo_xmltextContentAttributeName, text);
    AddChildElement(element);
}

String XmlElement::CreateDocument(String const& prolog, bool singleLine, bool withDeclaration,
                                  String const& encodingName, int wrapColumn) const
{
    MemoryOutputStream out(2048);
    WriteToStream(out, prolog, singleLine, withDeclaration, encodingName, wrapColumn);
    return out.ConvertToUTF8();
}

void XmlElement::WriteToStream(MemoryOutputStream& out, String const& prolog, bool singleLine, bool withDeclaration,
                               String const& encodingName, int wrapColumn) const
{
    if (withDeclaration)
    {
        out << "<?xml version=\"1.0\" encoding=\"" << encodingName << "\" standalone=\"yes\"?>";
        // The comment with version and date belongs to the multi-line form only, whose text
        // therefore changes with the date.
        if (singleLine)
            out << ' ';
        else
            out << lineEnd << lineEnd << "<!-- created by " << ApiInfos::GetVersionAsString(false) << " - "
                << Date::GetCurrentDate(true, true, true, false, false) << " -->" << lineEnd << lineEnd;
    }

    if (prolog.IsNotEmpty())
    {
        out << prolog;
        if (singleLine)
        {
            out << ' ';
            writeElementAsText(out, -1, wrapColumn);
        }
        else
        {
            out << lineEnd;
            writeElementAsText(out, 0, wrapColumn);
            out << lineEnd;
        }
    }
    else if (singleLine)
    {
        // An indent of -1 marks the single-line form; the multi-line form starts at 0 and ends
        // with a line end after the root.
        writeElementAsText(out, -1, wrapColumn);
    }
    else
    {
        writeElementAsText(out, 0, wrapColumn);
        out << lineEnd;
    }
}

void XmlElement::writeElementAsText(MemoryOutputStream& out, int indent, int wrapColumn) const
{
    using namespace XmlOutputFunctions;

    writeBlanks(out, indent);

    if (IsTextElement())
    {
        escapeIllegalXmlChars(out, GetStringAttribute(zorvo_xmltextContentAttributeName), false);
        return;
    }

    out << '<' << elementName;

    long long attributeRun = 0;
    for (AttributeEntry const* entry = firstAttribute; entry != nullptr; entry = entry->next)
    {
        // The check comes before an attribute is written, so a line may run past wrapColumn by the
        // attribute that crosses it, and no attribute is split. Only attribute bytes count, not
        // the indentation or the element name.
        if (indent >= 0 && attributeRun > wrapColumn)
        {
            out << lineEnd;
            // Lines the wrapped attribute up with the first one: for "svg" at indent 0 this gives
            // 4 blanks, and the attribute's own leading blank makes 5, the width of "<svg ".
            writeBlanks(out, indent + static_cast<int>(elementName.Length()) + 1);
            attributeRun = 0;
        }
        // Measuring by stream position counts the bytes after escaping, so a quote in a value
        // counts as the six bytes of &quot;.
        long long const start = out.GetPosition();
        out << ' ' << entry->name << "=\"";
        escapeIllegalXmlChars(out, entry->value, true);
        out << '"';
        attributeRun += out.GetPosition() - start;
    }

    if (firstChild != nullptr)
    {
        out << '>';
        int const childIndent = indent >= 0 ? indent + 2 : -1;
        // Holds back the line end and blanks after text, where they would become part of the
        // content. If text is the last child, the closing tag follows it directly.
        bool afterText = false;
        for (XmlElement const* child = firstChild; child != nullptr; child = child->nextSibling)
        {
            if (child->IsTextElement())
            {
                escapeIllegalXmlChars(out, child->GetStringAttribute(zorvo_xmltextContentAttributeName), false);
                afterText = true;
                continue;
            }
            if (indent >= 0 && !afterText)
                out << lineEnd;
            // An element right after text continues the text's line.
            child->writeElementAsText(out, afterText ? 0 : childIndent, wrapColumn);
            afterText = false;
        }
        if (indent >= 0 && !afterText)
        {
            out << lineEnd;
            writeBlanks(out, indent);
        }
        out << "</" << elementName << '>';
    }
    else if (firstAttribute != nullptr)
    {
        // Only an element that has attributes but no children closes itself.
        out << "/>";
    }
    else
    {
        out << '>' << lineEnd;
        writeBlanks(out, indent);
        out << "</" << elementName << '>';
    }
}

} // namespace zsp
