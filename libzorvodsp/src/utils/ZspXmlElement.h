// A write-only XML tree: build it element by element, then write it as text in one call. The
// output is fixed to the byte (declaration, "created by" comment, two-blank indentation, CR LF
// line ends, attribute wrapping, its own escaping), since reference pages and icons are compared
// and diffed as files.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class MemoryOutputStream;

class XmlElement
{
public:
    struct AttributeEntry
    {
        AttributeEntry* next = nullptr;
        String name;
        String value;
    };

    // A null name is taken as empty (which makes a text element).
    explicit XmlElement(char const* name);
    XmlElement(XmlElement const&) = delete;
    XmlElement& operator=(XmlElement const&) = delete;
    // Frees the children first to last, then the attributes.
    ~XmlElement();

    String const& GetName() const noexcept { return elementName; }
    // Text elements have an empty name; their content is their "text" attribute.
    bool IsTextElement() const noexcept { return elementName.IsEmpty(); }

    // Replaces the value in place when the name (compared byte for byte) exists, else appends.
    void SetAttribute(String const& name, String const& value);
    // The value of the first attribute of that name; empty when there is none.
    String GetStringAttribute(String const& name) const;

    // Appends the child and takes ownership of it; null is ignored.
    void AddChildElement(XmlElement* child);
    // Appends a text element holding text (which may be empty).
    void AddTextElement(String const& text);

    XmlElement* GetFirstChildElement() const noexcept { return firstChild; }
    XmlElement* GetNextElement() const noexcept { return nextSibling; }

    // The document as UTF-8 text (see WriteToStream).
    String CreateDocument(String const& prolog, bool singleLine, bool withDeclaration,
                          String const& encodingName, int wrapColumn) const;
    // The optional declaration (with the "created by" comment unless singleLine), the optional
    // prolog written unchanged, then this element as the root. Writing changes nothing.
    void WriteToStream(MemoryOutputStream& out, String const& prolog, bool singleLine, bool withDeclaration,
                       String const& encodingName, int wrapColumn) const;
    // This element and its subtree; an indent of −1 adds no line ends or blanks. Attributes wrap
    // to a new line once more than wrapColumn bytes of them were written on the current one.
    void writeElementAsText(MemoryOutputStream& out, int indent, int wrapColumn) const;

private:
    XmlElement* nextSibling = nullptr;
    XmlElement* firstChild = nullptr;          // owned, with the whole sibling chain
    AttributeEntry* firstAttribute = nullptr;  // owned, with the whole chain
    String elementName;
};

} // namespace zsp
