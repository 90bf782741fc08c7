/*
 * Parses XML text into a tree of elements and writes such a tree back to a file. The parser
 * decodes the UTF-8 source into text_, ended by a zero, and walks it with the one cursor
 * position_: getDocumentElement passes the prolog, then readNextElement and readChildElements call
 * each other down the tree. Syntax problems travel through errorOccurred_ and outOfData_, which
 * callers have to test after a call, since a partly built element may still be returned. Writing
 * recurses over the same linked lists into a replacement file that takes the target's place once
 * it is complete.
 */
#include "files/ZorvoDspXml.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <string>

#include "math/ZorvoDspVectorImplementation.h"
#include "text/ZorvoDspCharacters.h"

namespace legacy {
namespace zorvodsp {

namespace {

// The answer of find when the token does not occur.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Three bytes is the longest form written here, so the code has to fit in 16 bits. For example
// 0x20ac becomes e2 82 ac.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xe0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

void appendChar(String& out, std::uint32_t code) {
    // Cuts the code to the 16 bits that appendUtf8 can write.
    code &= 0xffff;
    if (code != 0 && code < 0x80) {
        out.AppendChar(static_cast<char>(code));
        return;
    }
    std::string bytes;
    appendUtf8(bytes, code);
    out.Append(bytes.c_str(), bytes.c_str() + bytes.size());
}

// Takes in the vertical tab and form feed (11 and 12) as well, which XML itself does not count as
// white space.
bool isXmlWhite(std::uint16_t c) { return (c >= 9 && c <= 13) || c == ' '; }

// Decodes one UTF-8 character at text[i], never past the end; returns its code and advances i.
std::uint32_t decodeUtf8(const std::string& text, std::size_t& i) {
    // The first byte is consumed whatever it is, so loops over the text advance even on a stray
    // continuation byte, which is returned as its own value. For c3 a9 the lead gives 3, and 3 *
    // 64 + 0x29 is 0xe9.
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    int extra = 0;
    std::uint32_t code = lead;
    if ((lead & 0xe0) == 0xc0) {
        extra = 1;
        code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2;
        code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3;
        code = lead & 0x07;
    }
    // A sequence cut short ends at the first byte that is not a continuation; that byte is left
    // for the next call.
    for (; extra > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80; --extra, ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3f);
    return code;
}

// Escaping for text and attribute values.
void writeEscaped(FileWriter& out, const String& text, bool inAttribute) {
    const std::string& bytes = text.ToStdString();
    std::size_t i = 0;
    // A zero byte ends the output, just as it ends the input in decode.
    while (i < bytes.size() && bytes[i] != '\0') {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Besides the markup characters this leaves out '^', '`' and the control characters, which
        // end up as numeric references, such as "&#94;" for '^'.
        const bool plain = c == ' ' || c == '!' || (c >= '#' && c <= '%') || (c >= '\'' && c <= ';') || c == '=' ||
                           (c >= '?' && c <= ']') || c == '_' || (c >= 'a' && c <= 'z') || (c >= '{' && c <= '~');
        if (plain) {
            out << static_cast<char>(c);
            ++i;
        } else if (c == '&') {
            out << "&amp;";
            ++i;
        } else if (c == '"') {
            out << "&quot;";
            ++i;
        } else if (c == '<') {
            out << "&lt;";
            ++i;
        } else if (c == '>') {
            out << "&gt;";
            ++i;
        } else if ((c == '\n' || c == '\r') && !inAttribute) {
            out << static_cast<char>(c);
            ++i;
        } else {
            // Both branches advance i: by one for ASCII, by the length of the sequence otherwise.
            // The bytes c3 a9 are written as "&#233;".
            const std::uint32_t code = c < 0x80 ? (++i, c) : decodeUtf8(bytes, i);
            out << "&#" << String(static_cast<unsigned>(code)) << ";";
        }
    }
}

// A negative count is the "no indentation" level and writes nothing; cast to std::size_t it would
// become an enormous length.
void writeSpaces(FileWriter& out, int count) {
    if (count > 0) out.WriteRepeatedByte(' ', static_cast<std::size_t>(count));
}

const char* const kNewLine = "\r\n";

}  // namespace

// ---- XmlElement

XmlElement::XmlElement(const char* tagName) : tagName_(tagName) {}

// Frees the attributes and children it owns, but not its own siblings, which belong to the parent.
// Nesting does recurse, one destructor call per level; in parsed trees kMaximumDepth bounds that.
XmlElement::~XmlElement() {
    // Siblings are deleted in a loop, so a long child list never recurses deeply.
    for (XmlElement* child = firstChild_; child != nullptr;) {
        // Read before the delete, as the link lives in the child.
        XmlElement* next = child->next_;
        child->next_ = nullptr;
        delete child;
        child = next;
    }
    for (Attribute* a = firstAttribute_; a != nullptr;) {
        Attribute* next = a->next;
        delete a;
        a = next;
    }
}

// Text is held as an element with an empty tag name and its characters in the "text" attribute, so
// text and elements share one child list and keep their order. The caller owns the result until it
// is added to a parent.
XmlElement* XmlElement::createTextElement(const String& text) {
    auto* e = new XmlElement("");
    e->setAttribute("text", text);
    return e;
}

bool XmlElement::hasTagName(const char* name) const { return tagName_.Equals(String(name), true); }

// Walks the list from its start, so if a name occurs twice the first one wins.
const XmlElement::Attribute* XmlElement::findAttribute(const char* name) const {
    for (const Attribute* a = firstAttribute_; a != nullptr; a = a->next)
        if (a->name == name) return a;
    return nullptr;
}

bool XmlElement::hasAttribute(const char* name) const { return findAttribute(name) != nullptr; }

// A missing attribute and an empty one look the same here; hasAttribute tells them apart.
String XmlElement::getStringAttribute(const char* name) const {
    const Attribute* a = findAttribute(name);
    return a != nullptr ? a->value : String();
}

// The default stands in for a missing attribute, not for one whose text is no number.
int XmlElement::getIntAttribute(const char* name, int defaultValue) const {
    const Attribute* a = findAttribute(name);
    return a != nullptr ? a->value.GetIntValue() : defaultValue;
}

double XmlElement::getDoubleAttribute(const char* name, double defaultValue) const {
    const Attribute* a = findAttribute(name);
    return a != nullptr ? a->value.GetDoubleValue() : defaultValue;
}

// Replaces the value of an existing name in place, or appends at the end. The link variable points
// at the pointer that leads to the current entry, so an empty list and the end of a list need no
// case of their own.
void XmlElement::setAttribute(const char* name, const String& value) {
    Attribute** link = &firstAttribute_;
    for (; *link != nullptr; link = &(*link)->next) {
        if ((*link)->name == name) {
            (*link)->value = value;
            return;
        }
    }
    *link = new Attribute{nullptr, String(name), value};
}

void XmlElement::setAttribute(const char* name, int value) { setAttribute(name, String(value)); }
void XmlElement::setAttribute(const char* name, double value) { setAttribute(name, String(value)); }

int XmlElement::getNumAttributes() const {
    int n = 0;
    for (const Attribute* a = firstAttribute_; a != nullptr; a = a->next) ++n;
    return n;
}

// Past the end the name is empty; an index below zero gives the first attribute, because the loop
// does not run.
String XmlElement::getAttributeName(int index) const {
    const Attribute* a = firstAttribute_;
    for (; a != nullptr && index > 0; --index) a = a->next;
    return a != nullptr ? a->name : String();
}

int XmlElement::getNumChildElements() const {
    int n = 0;
    for (const XmlElement* c = firstChild_; c != nullptr; c = c->next_) ++n;
    return n;
}

// Counts along the list from its start, so visiting many children by index costs quadratic time.
// Past the end the result is null.
XmlElement* XmlElement::getChildElement(int index) const {
    XmlElement* c = firstChild_;
    for (; c != nullptr && index > 0; --index) c = c->next_;
    return c;
}

String XmlElement::getText() const { return isTextElement() ? getStringAttribute("text") : String(); }

// Takes over ownership, so the child must not sit in another list. A child that already leads a
// chain of siblings brings them along, and lastChild_ then moves on to the end of that chain.
void XmlElement::addChildElement(XmlElement* child) {
    if (child == nullptr) return;
    (lastChild_ != nullptr ? lastChild_->next_ : firstChild_) = child;
    lastChild_ = child;
    while (lastChild_->next_ != nullptr) lastChild_ = lastChild_->next_;
}

// A negative level writes without line breaks or indentation. At level 0 an element a holding an
// empty b comes out on three lines: the opening tag, b indented by two, and the closing tag.
void XmlElement::writeElementAsText(FileWriter& out, int indentationLevel, int lineWrapLength) const {
    writeSpaces(out, indentationLevel);
    if (isTextElement()) {
        writeEscaped(out, getText(), false);
        return;
    }
    out << '<' << tagName_;
    std::uint64_t lineStart = out.GetPosition();
    for (const Attribute* a = firstAttribute_; a != nullptr; a = a->next) {
        // The length is tested before an attribute is written, so a line may run over by the
        // attribute that crosses the limit. With a limit of 0 or less, the attributes after the
        // first get a line of their own.
        if (out.GetPosition() - lineStart > static_cast<std::uint64_t>(lineWrapLength > 0 ? lineWrapLength : 0) &&
            indentationLevel >= 0) {
            out << kNewLine;
            // The width of '<' plus the tag name, so that wrapped attributes line up under the
            // first: at level 2 the tag "scene" gives 2 + 5 + 1 = 8 spaces.
            writeSpaces(out, indentationLevel + tagName_.GetLength() + 1);
            lineStart = out.GetPosition();
        }
        out << ' ' << a->name << "=\"";
        writeEscaped(out, a->value, true);
        out << '"';
    }
    if (firstChild_ == nullptr) {
        out << "/>";
        return;
    }
    out << '>';
    // Set after a text child. No line break may follow it then, because the break would be read
    // back as part of the text.
    bool lastWasText = false;
    for (const XmlElement* child = firstChild_; child != nullptr; child = child->next_) {
        if (child->isTextElement()) {
            writeEscaped(out, child->getText(), false);
            lastWasText = true;
        } else {
            if (indentationLevel >= 0 && !lastWasText) out << kNewLine;
            child->writeElementAsText(out, lastWasText ? 0 : (indentationLevel >= 0 ? indentationLevel + 2 : indentationLevel),
                                      lineWrapLength);
            lastWasText = false;
        }
    }
    if (indentationLevel >= 0 && !lastWasText) {
        out << kNewLine;
        writeSpaces(out, indentationLevel);
    }
    out << "</" << tagName_ << '>';
}

// For callers that need no reason for a failure.
bool XmlElement::writeToFile(const File& file, const String& dtd, const String& encoding, int lineWrapLength) const {
    String ignored;
    return writeToFile(file, dtd, encoding, lineWrapLength, ignored);
}

// Writes in three steps: begin the replacement, write and close it, commit it. When a step fails,
// the result is false and error holds the reason; on success error is left as it was.
bool XmlElement::writeToFile(const File& file, const String& dtd, const String& encoding, int lineWrapLength,
                             String& error) const {
    outside::Replacement replacement;
    std::string reason;
    if (!replacement.Begin(file.GetFullPathName().ToStdString(), reason)) {
        error = String(reason);
        return false;
    }
    {
        // The inner block ends the writer's life before the replacement is committed.
        FileWriter out(replacement);
        out << "<?xml version=\"1.0\" encoding=\"" << encoding << "\" standalone=\"yes\"?>" << kNewLine << kNewLine;
        if (dtd.IsNotEmpty()) out << dtd << kNewLine;
        writeElementAsText(out, 0, lineWrapLength);
        out << kNewLine;
        // Closed before the check below, so that the check covers the closing too.
        out.Close();
        // A text that could not be written whole never replaces the target.
        if (out.HasFailed()) {
            // A failure without a system code is reported as a general input/output error.
            error = String(replacement.Failure(out.FailureCode() != 0 ? out.FailureCode() : EIO));
            return false;
        }
    }
    if (!replacement.Commit(reason)) {
        error = String(reason);
        return false;
    }
    return true;
}

// ---- XmlDocument

XmlDocument::XmlDocument(const String& text) : source_(text) {}
// Nothing is read yet; getDocumentElement loads the file.
XmlDocument::XmlDocument(const File& file, const outside::Format& format) : sourceFile_(file), sourceFormat_(format) {}

// The caller owns the tree, and null means failure. The reason goes away with the local document,
// so a caller that wants it has to keep an XmlDocument and ask that.
XmlElement* XmlDocument::parse(const File& file, const outside::Format& format) {
    XmlDocument document(file, format);
    return document.getDocumentElement(false);
}

// Replaces text_ and moves the cursor back to the start, so a caller in the middle of a parse has
// to save both first, as readChildElements does for an entity.
void XmlDocument::decode(const String& text) {
    const std::string& bytes = text.ToStdString();
    std::vector<Char> decoded;
    decoded.reserve(bytes.size() + 1);
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0';) decoded.push_back(static_cast<Char>(decodeUtf8(bytes, i)));
    std::vector<Char> sized;
    ResizeOrThrow(sized, decoded.size() + 1);  // ends with a zero
    std::copy(decoded.begin(), decoded.end(), sized.begin());
    // Swapped in when complete: if the allocation above throws, the previous text is still in
    // place.
    text_.swap(sized);
    position_ = 0;
}

// Past the end this gives zero, so looking ahead needs no bounds check, and the parser takes a
// zero as the end of input.
XmlDocument::Char XmlDocument::at(std::size_t offset) const {
    const std::size_t i = position_ + offset;
    return i < text_.size() ? text_[i] : 0;
}

bool XmlDocument::startsWith(const char* token) const {
    for (std::size_t i = 0; token[i] != '\0'; ++i)
        if (at(i) != static_cast<unsigned char>(token[i])) return false;
    return true;
}

bool XmlDocument::startsWithIgnoringCase(const char* token) const {
    for (std::size_t i = 0; token[i] != '\0'; ++i) {
        const Char c = at(i);
        // The range is tested first, because std::tolower is not defined for values beyond
        // unsigned char.
        if (c > 127 || std::tolower(c) != std::tolower(static_cast<unsigned char>(token[i]))) return false;
    }
    return true;
}

// Returns an index into text_, not an offset from the cursor, and npos when the token is missing
// or from lies past the end.
std::size_t XmlDocument::find(const char* token, std::size_t from) const {
    const std::size_t n = std::strlen(token);
    // An empty text_ is handled apart, as 0 - 1 would wrap to the largest size.
    const std::size_t end = text_.empty() ? 0 : text_.size() - 1;  // without the closing zero
    for (std::size_t i = from; i + n <= end; ++i) {
        std::size_t k = 0;
        while (k < n && text_[i + k] == static_cast<unsigned char>(token[k])) ++k;
        if (k == n) return i;
    }
    return npos;
}

void XmlDocument::setError(const char* message) { setError(String(message)); }

// Raising errorOccurred_ makes getDocumentElement discard the whole tree; readEntity lowers it
// again for errors it tolerates.
void XmlDocument::setError(const String& message) {
    lastError_ = message;
    errorOccurred_ = true;
}

// Passes over comments and processing instructions too, which is how the XML declaration is
// skipped. Reaching the end, or finding one of these unclosed, sets outOfData_ without an error:
// whether that is a fault is for the caller to decide.
void XmlDocument::skipWhitespace() {
    for (;;) {
        while (isXmlWhite(at())) ++position_;
        if (at() == 0) {
            outOfData_ = true;
            return;
        }
        if (startsWith("<!--")) {
            // The search starts behind the opening four characters, so the dashes of "<!--" cannot
            // serve as part of the closing "-->".
            const std::size_t end = find("-->", position_ + 4);
            if (end == npos) {
                outOfData_ = true;
                position_ += 4;
                return;
            }
            position_ = end + 3;
            continue;
        }
        if (startsWith("<?")) {
            const std::size_t end = find("?>", position_ + 2);
            if (end == npos) {
                outOfData_ = true;
                position_ += 2;
                return;
            }
            position_ = end + 2;
            continue;
        }
        return;
    }
}

bool XmlDocument::isIdentifierChar(Char c) const {
    if (c == '-' || c == '.' || c == ':' || c == '_') return true;
    if (c < 160) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Beyond the Latin control range the answer depends on the C locale in force.
    return std::iswalpha(static_cast<wint_t>(c)) != 0 || std::iswdigit(static_cast<wint_t>(c)) != 0;
}

// Gives an empty name and leaves the cursor alone when no identifier starts here.
String XmlDocument::readIdentifier() {
    std::string name;
    for (Char c = at(); isIdentifierChar(c); c = at()) {
        appendUtf8(name, c);
        ++position_;
    }
    return String(name);
}

// The caller owns the result. With onlyReadOuterDocumentElement set, reading stops behind the
// root's opening tag, so the attributes are there but no children.
XmlElement* XmlDocument::getDocumentElement(bool onlyReadOuterDocumentElement) {
    outOfData_ = false;
    errorOccurred_ = false;
    // The loaded text stays in source_, so a later call parses it again without reading the file.
    if (source_.IsEmpty() && !sourceFile_.IsEmpty()) {
        String refusal;
        if (!LoadFileAsString(sourceFile_, sourceFormat_, source_, refusal)) {
            setError(refusal);
            return nullptr;
        }
    }
    decode(source_);
    // A size of one is the closing zero alone.
    if (text_.size() <= 1) {
        setError("not enough input");
        return nullptr;
    }
    skipWhitespace();
    if (startsWith("<!DOCTYPE")) {
        position_ += 9;
        // Counts the angle brackets so that declarations inside the DOCTYPE do not end it early:
        // with one inner declaration the depth runs 1, 2, 1, 0. The content is skipped, so
        // entities declared there are not known later.
        int depth = 1;
        while (depth > 0) {
            const Char c = at();
            if (c == 0) {
                setError("malformed DTD");
                return nullptr;
            }
            ++position_;
            if (c == '<') ++depth;
            else if (c == '>') --depth;
        }
    }
    // Clears the message of an earlier run. A tolerated bad escape may set it again during a
    // successful parse, so callers should judge by the null result and not by the message.
    lastError_.Clear();
    XmlElement* root = readNextElement(!onlyReadOuterDocumentElement, 0);
    if (errorOccurred_) {
        // The tree may be half built; its destructor frees what was attached so far.
        delete root;
        return nullptr;
    }
    return root;
}

// Null means that no element starts here, or that an error was set before one was created. After
// an error further on, the element read so far is returned, and the caller has to attach or delete
// it.
XmlElement* XmlDocument::readNextElement(bool alsoParseChildren, int depth) {
    skipWhitespace();
    if (outOfData_ || at() != '<') return nullptr;
    // Bounds the recursion of this parser, and with it that of the destructor and the writer on
    // parsed trees.
    if (depth >= kMaximumDepth) {
        setError(String("elements nested deeper than ") + kMaximumDepth + " levels");
        return nullptr;
    }
    ++position_;
    String tagName = readIdentifier();
    if (tagName.IsEmpty()) {
        // Blanks between '<' and the name are tolerated.
        skipWhitespace();
        tagName = readIdentifier();
        if (tagName.IsEmpty()) {
            setError("tag name missing");
            return nullptr;
        }
    }
    auto* node = new XmlElement(tagName.c_str());
    // Points at the link to fill next, so attributes keep the order of the source without a walk
    // to the end.
    XmlElement::Attribute** lastAttribute = &node->firstAttribute_;
    for (;;) {
        skipWhitespace();
        const Char c = at();
        if (c == '/' && at(1) == '>') {
            position_ += 2;
            break;
        }
        if (c == '>') {
            ++position_;
            // Returns with the cursor behind this element's closing tag, unless it stopped on an
            // error.
            if (alsoParseChildren) readChildElements(*node, depth);
            break;
        }
        if (!isIdentifierChar(c)) {
            if (!outOfData_) {
                String message = String("illegal character found in ") + tagName + ": '";
                appendChar(message, c);
                setError(message + "'");
            }
            break;
        }
        const String name = readIdentifier();
        skipWhitespace();
        if (at() != '=') {
            setError(String("expected '=' after attribute '") + name + "'");
            break;
        }
        ++position_;
        skipWhitespace();
        const Char quote = at();
        if (quote != '"' && quote != '\'') break;
        auto* attribute = new XmlElement::Attribute{nullptr, name, String()};
        readQuotedString(attribute->value);
        *lastAttribute = attribute;
        // The attribute is linked before the error check, so after a failed value the element
        // still owns it and frees it.
        lastAttribute = &attribute->next;
        if (errorOccurred_) break;
    }
    return node;
}

// Expects the cursor on the opening quote. The same kind of quote has to close the value, so the
// other kind may stand inside it.
void XmlDocument::readQuotedString(String& result) {
    const Char quote = at();
    ++position_;
    for (;;) {
        const Char c = at();
        if (c == 0) {
            setError("unmatched quotes");
            outOfData_ = true;
            return;
        }
        if (c == quote) {
            ++position_;
            return;
        }
        if (c == '&') {
            readEntity(result);
        } else {
            // A run of plain characters is appended at once.
            std::string run;
            for (Char d = at(); d != 0 && d != quote && d != '&'; d = at()) {
                appendUtf8(run, d);
                ++position_;
            }
            result.Append(run.c_str());
        }
    }
}

// Expects the cursor on '&' and appends the expansion to result. Predefined names are tried first,
// then hexadecimal and decimal references, then other names.
void XmlDocument::readEntity(String& result) {
    ++position_;  // the '&'
    // The names include the semicolon, so "&amp" without one does not match; upper case such as
    // "&LT;" does.
    static const struct {
        const char* name;
        char character;
    } named[] = {{"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};
    for (const auto& entity : named) {
        if (startsWithIgnoringCase(entity.name)) {
            position_ += std::strlen(entity.name);
            result.AppendChar(entity.character);
            return;
        }
    }
    // A bad escape is reported but does not fail the parse.
    auto softError = [this] {
        // setError raises the flag, so the earlier state is put back: a real error stays, a bad
        // escape alone does not become one.
        const bool wasFatal = errorOccurred_;
        setError("illegal escape sequence");
        errorOccurred_ = wasFatal;
    };
    if (at() == '#' && (at(1) == 'x' || at(1) == 'X')) {
        position_ += 2;
        std::uint32_t value = 0;
        int digits = 0;
        while (at() != ';') {
            const int digit = HexDigitValue(static_cast<wchar_t>(at()));
            // Eight hexadecimal digits are what 32 bits hold, so value cannot overflow. For
            // "&#x41;" it goes from 4 to 4 * 16 + 1 = 65, the letter A.
            if (digit < 0 || ++digits > 8) {
                softError();
                break;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
            ++position_;
        }
        if (at() != 0) ++position_;  // the ';' or the offending character, never the end
        appendChar(result, value);
        return;
    }
    if (at() == '#' && at(1) >= '0' && at(1) <= '9') {
        ++position_;
        std::int64_t value = 0;
        int characters = 0;
        while (at() != ';') {
            // The limit of twelve characters keeps value far inside 64 bits and bounds the loop.
            // For "&#233;" it runs 2, 23, 233.
            if (at() == 0 || ++characters > 12) {
                softError();
                break;
            }
            value = value * 10 + (static_cast<std::int64_t>(at()) - '0');
            ++position_;
        }
        if (at() != 0) ++position_;
        appendChar(result, static_cast<std::uint32_t>(value & 0xffff));
        return;
    }
    if (at() == '#') {
        softError();
        ++position_;
        result.AppendChar('&');
        return;
    }
    // A name that is not predefined is not looked up: the characters up to the semicolon are
    // appended themselves, so "&foo;" yields "foo". Without a semicolon in the rest of the text,
    // the '&' stands for itself.
    const std::size_t semicolon = find(";", position_);
    if (semicolon == npos) {
        outOfData_ = true;
        result.AppendChar('&');
        return;
    }
    for (; position_ < semicolon; ++position_) appendChar(result, at());
    ++position_;
}

// Reads children into parent until its closing tag. On an error it returns early with the flag
// set, leaving in the parent what was read up to then.
void XmlDocument::readChildElements(XmlElement& parent, int depth) {
    for (;;) {
        // Kept because skipWhitespace also passes the blanks that a text run has to begin with.
        const std::size_t textStart = position_;
        skipWhitespace();
        if (outOfData_) {
            setError("unmatched tags");
            return;
        }
        if (startsWith("</")) {
            const std::size_t close = find(">", position_ + 2);
            // Without a '>' the cursor goes to the closing zero, so the enclosing level runs out
            // of data and reports it.
            position_ = close == npos ? text_.size() - 1 : close + 1;
            return;
        }
        // Has to come before the general '<' case, where the '!' would be reported as a missing
        // tag name.
        if (startsWith("<![CDATA[")) {
            position_ += 9;
            const std::size_t end = find("]]>", position_);
            if (end == npos) {
                setError("unterminated CDATA section");
                outOfData_ = true;
                return;
            }
            // Characters are taken as they are, with no entities resolved, and the text is added
            // even when blank, unlike an ordinary text run.
            String content;
            for (; position_ < end; ++position_) appendChar(content, at());
            position_ = end + 3;
            parent.addChildElement(XmlElement::createTextElement(content));
            continue;
        }
        if (at() == '<') {
            XmlElement* child = readNextElement(true, depth + 1);
            if (child == nullptr) return;
            // Attached before the error check, so that a half-read child is freed together with
            // the tree.
            parent.addChildElement(child);
            if (errorOccurred_) return;
            continue;
        }
        // A text run; leading white space belongs to it.
        position_ = textStart;
        String text;
        bool stop = false;
        for (;;) {
            const Char c = at();
            if (c == '<') {
                // The text goes on behind a comment, so "a<!-- x -->b" becomes the one text "ab".
                if (startsWith("<!--")) {
                    const std::size_t end = find("-->", position_ + 4);
                    if (end == npos) {
                        setError("unterminated comment");
                        outOfData_ = true;
                        stop = true;
                        break;
                    }
                    position_ = end + 3;
                    continue;
                }
                if (startsWith("<?")) {
                    // A processing instruction inside text is skipped like a comment; stopping
                    // the text before it would leave the reader going round it for ever.
                    const std::size_t end = find("?>", position_ + 2);
                    if (end == npos) {
                        setError("unmatched tags");
                        outOfData_ = true;
                        stop = true;
                        break;
                    }
                    position_ = end + 2;
                    continue;
                }
                // Another '<' ends the run; the outer loop then reads the tag, CDATA section or
                // closing tag.
                break;
            }
            if (c == 0) {
                setError("unmatched tags");
                outOfData_ = true;
                stop = true;
                break;
            }
            if (c == '&') {
                // Read into a string of its own, so the expansion can be looked at before it joins
                // the text.
                String entity;
                readEntity(entity);
                // The single '<' that comes from "&lt;" has length 1 and therefore stays text.
                if (entity.StartsWith('<') && entity.GetLength() > 1) {
                    // An expansion that is markup: its elements become children here.
                    std::vector<Char> savedText;
                    // decode overwrites text_ and the cursor, so they are put aside together with
                    // outOfData_ and restored after the loop, even when an element in the
                    // expansion fails.
                    savedText.swap(text_);
                    const std::size_t savedPosition = position_;
                    const bool savedOutOfData = outOfData_;
                    decode(entity);
                    // Left set, this flag would make readNextElement return null at once.
                    outOfData_ = false;
                    while (XmlElement* child = readNextElement(true, depth + 1)) {
                        parent.addChildElement(child);
                        if (errorOccurred_) break;
                    }
                    text_.swap(savedText);
                    position_ = savedPosition;
                    outOfData_ = savedOutOfData;
                    if (errorOccurred_) return;
                } else {
                    text += entity;
                }
                continue;
            }
            appendChar(text, c);
            ++position_;
        }
        if (!(ignoreEmptyTextElements_ && (text.IsEmpty() || text.ContainsOnlyWhitespace())))
            parent.addChildElement(XmlElement::createTextElement(text));
        // Tested after the text was added; the error is already set, so the whole tree will be
        // discarded.
        if (stop) return;
    }
}

}  // namespace zorvodsp
}  // namespace legacy
