#pragma once
// The older library's XML: an element tree, a forgiving reader and a writer that stores a tree
// through a temporary file. Used by one thread at a time.

#include <cstdint>
#include <vector>

#include "files/ZorvoDspFile.h"
#include "files/ZorvoDspFileWriter.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

class XmlElement {
public:
    explicit XmlElement(const char* tagName);
    ~XmlElement();
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    // A text element: empty tag name, the text in its only attribute "text".
    static XmlElement* createTextElement(const String& text);
    bool isTextElement() const { return tagName_.IsEmpty(); }

    String getTagName() const { return tagName_; }
    bool hasTagName(const char* name) const;  // ignoring letter case
    bool hasAttribute(const char* name) const;
    String getStringAttribute(const char* name) const;
    int getIntAttribute(const char* name, int defaultValue) const;
    double getDoubleAttribute(const char* name, double defaultValue) const;
    void setAttribute(const char* name, const String& value);
    void setAttribute(const char* name, int value);
    void setAttribute(const char* name, double value);  // "%.9g"
    int getNumAttributes() const;
    String getAttributeName(int index) const;

    int getNumChildElements() const;
    // Null beyond the last child; a negative index gives the first child.
    XmlElement* getChildElement(int index) const;
    XmlElement* getFirstChildElement() const { return firstChild_; }
    XmlElement* getNextElement() const { return next_; }
    String getText() const;
    // Appends the element, which this one then owns; null is ignored.
    void addChildElement(XmlElement* child);

    // A negative indentation level writes everything on one line.
    void writeElementAsText(FileWriter& out, int indentationLevel, int lineWrapLength) const;
    // The document as the whole file, written beside it and moved over it once complete (the
    // earlier file goes to the trash); false when it cannot be, with the reason (the file and the
    // system's words) in `error`, the earlier file then as it was.
    bool writeToFile(const File& file, const String& dtd, const String& encoding, int lineWrapLength) const;
    bool writeToFile(const File& file, const String& dtd, const String& encoding, int lineWrapLength,
                     String& error) const;

private:
    struct Attribute {
        Attribute* next = nullptr;
        String name;
        String value;
    };
    const Attribute* findAttribute(const char* name) const;

    XmlElement* next_ = nullptr;
    XmlElement* firstChild_ = nullptr;
    // The last child: appending is one step however many children there are.
    XmlElement* lastChild_ = nullptr;
    Attribute* firstAttribute_ = nullptr;
    String tagName_;

    friend class XmlDocument;
};

// The reader. Its last error is kept ("not enough input", "unmatched tags" ...); nesting deeper
// than kMaximumDepth fails the parse, so a hostile file cannot exhaust the stack.
class XmlDocument {
public:
    static constexpr int kMaximumDepth = 256;

    explicit XmlDocument(const String& text);
    // The file is read when the element is asked for, through the outside-file gate for the
    // format: a file the gate refuses gives no element and the gate's reason as the last error.
    explicit XmlDocument(const File& file, const outside::Format& format = outside::formats::XmlDocument);

    // The root element (owned by the caller) or null; with onlyReadOuterDocumentElement the
    // root's children are not read.
    XmlElement* getDocumentElement(bool onlyReadOuterDocumentElement = false);
    const String& getLastParseError() const { return lastError_; }

    // The root element of a file, or null when it cannot be read (see the constructor) or does
    // not parse.
    static XmlElement* parse(const File& file, const outside::Format& format = outside::formats::XmlDocument);

private:
    using Char = std::uint16_t;

    void decode(const String& text);
    Char at(std::size_t offset = 0) const;
    bool startsWith(const char* token) const;
    bool startsWithIgnoringCase(const char* token) const;
    std::size_t find(const char* token, std::size_t from) const;  // npos when absent
    void setError(const char* message);
    void setError(const String& message);
    void skipWhitespace();
    bool isIdentifierChar(Char c) const;
    String readIdentifier();
    XmlElement* readNextElement(bool alsoParseChildren, int depth);
    void readChildElements(XmlElement& parent, int depth);
    void readQuotedString(String& result);
    void readEntity(String& result);

    String source_;
    File sourceFile_;
    outside::Format sourceFormat_ = outside::formats::XmlDocument;
    std::vector<Char> text_;  // decoded, ended by a zero
    std::size_t position_ = 0;
    bool outOfData_ = false;
    bool errorOccurred_ = false;
    bool ignoreEmptyTextElements_ = true;
    String lastError_;
};

}  // namespace zorvodsp
}  // namespace legacy
