/*
 * Builds small element trees, writes them as XML and compares the exact bytes, so each expectation
 * pins a layout rule: CR LF line ends, children two spaces deeper, a negative indent for one line.
 * The escaping rows pass through two helpers that wrap a value in a fixed element and cut the
 * known markup off again. The document test masks the creation date before comparing.
 */
#include "utils/ZspXmlElement.h"

#include "common/ZspTextPatternTestSupport.h"
#include "memory/ZspMemoryOutputStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using zsp::MemoryOutputStream;
using zsp::String;
using zsp::XmlElement;

namespace
{

std::string elementText(XmlElement const& element, int indent, int wrapColumn = 200)
{
    MemoryOutputStream out;
    element.writeElementAsText(out, indent, wrapColumn);
    return out.ConvertToUTF8().GetStdString();
}

// The content of a text element as written (line ends kept).
std::string escapedText(String const& text)
{
    XmlElement element("t");
    element.AddTextElement(text);
    // A text child brings no line end or indentation, so the lengths are fixed: 3 bytes for the
    // start tag and 4 for the end tag, 7 in all.
    std::string const written = elementText(element, -1);
    return written.substr(3, written.size() - 7); // inside <t> ... </t>
}

// The value of an attribute as written (line ends escaped).
std::string escapedAttribute(String const& value)
{
    XmlElement element("x");
    element.SetAttribute("a", value);
    // With an attribute and no children the element closes itself, which leaves 6 bytes before the
    // value and 3 after it, 9 in all.
    std::string const written = elementText(element, -1);
    return written.substr(6, written.size() - 9); // inside <x a=" ... "/>
}

// Returns a new element that the caller must place: in a unique_ptr, or in a parent through
// AddChildElement.
XmlElement* element(char const* name, std::initializer_list<std::pair<char const*, char const*>> attributes = {})
{
    auto* const e = new XmlElement(name);
    for (auto const& [attributeName, value] : attributes)
        e->SetAttribute(attributeName, value);
    return e;
}

} // namespace

TEST(XmlElement, EmptyAndAttributeOnlyElements)
{
    std::unique_ptr<XmlElement> const x(element("x", {{"a", "1"}}));
    EXPECT_EQ(elementText(*x, 0), "<x a=\"1\"/>");
    EXPECT_EQ(elementText(*x, 4), "    <x a=\"1\"/>");

    // Without attributes or children the element is not self-closed: it gets two tags with a line
    // end between them, the closing one at the same indent.
    XmlElement const bare("x");
    EXPECT_EQ(elementText(bare, 2), "  <x>\r\n  </x>");
    EXPECT_EQ(elementText(bare, -1), "<x>\r\n</x>"); // the line end even without indentation
}

TEST(XmlElement, TextChildrenStayOnTheirLine)
{
    XmlElement digest("digest");
    digest.AddTextElement("abc");
    EXPECT_EQ(elementText(digest, 0), "<digest>abc</digest>");
    EXPECT_EQ(elementText(digest, 4), "    <digest>abc</digest>");

    XmlElement empty("digest");
    // An empty text child still counts as content, so no line end comes between the tags, unlike
    // in a childless element.
    empty.AddTextElement("");
    EXPECT_EQ(elementText(empty, 0), "<digest></digest>");

    // An element after text follows it directly and the closing tag follows the last text.
    XmlElement paragraph("p");
    paragraph.AddTextElement("see ");
    paragraph.AddChildElement(element("a", {{"href", "x"}}));
    paragraph.AddTextElement(" now");
    EXPECT_EQ(elementText(paragraph, 2), "  <p>see <a href=\"x\"/> now</p>");

    // Element children after an element child go on their own lines again.
    XmlElement mixed("m");
    // Only the child right after the text stays on its line; b follows an element, so it starts a
    // new line at indent 0 + 2.
    mixed.AddTextElement("t");
    mixed.AddChildElement(element("a", {{"k", "v"}}));
    mixed.AddChildElement(element("b", {{"k", "w"}}));
    EXPECT_EQ(elementText(mixed, 0), "<m>t<a k=\"v\"/>\r\n  <b k=\"w\"/>\r\n</m>");
}

TEST(XmlElement, NestedIndentationAndSingleLine)
{
    XmlElement root("r");
    XmlElement* const list = element("list", {{"n", "2"}});
    list->AddChildElement(element("item", {{"i", "1"}}));
    list->AddChildElement(element("item", {{"i", "2"}}));
    root.AddChildElement(list);
    root.AddChildElement(element("end"));

    EXPECT_EQ(elementText(root, 0), "<r>\r\n"
                                    "  <list n=\"2\">\r\n"
                                    "    <item i=\"1\"/>\r\n"
                                    "    <item i=\"2\"/>\r\n"
                                    "  </list>\r\n"
                                    "  <end>\r\n"
                                    "  </end>\r\n"
                                    "</r>");
    // Line ends between elements disappear, but the childless one keeps the line end inside it.
    EXPECT_EQ(elementText(root, -1), "<r><list n=\"2\"><item i=\"1\"/><item i=\"2\"/></list><end>\r\n</end></r>");

    // In single-line mode an element after text is written at indent 0, so its own children
    // do get line ends and indentation.
    XmlElement line("r");
    line.AddTextElement("t");
    XmlElement* const c = element("c");
    c->AddChildElement(element("d"));
    line.AddChildElement(c);
    EXPECT_EQ(elementText(line, -1), "<r>t<c>\r\n  <d>\r\n  </d>\r\n</c></r>");
}

TEST(XmlElement, Escaping)
{
    struct Row
    {
        char const* text;
        char const* asText;
        char const* asAttribute;
    };
    // Numeric escapes hold the code point in decimal: 0xC3 0xB6 carries the bits 3 and 54, so 3 *
    // 64 + 54 = 246. Text and attribute differ only in the row with line ends. Some literals are
    // split because a hex escape would take a following A, b or c as another digit.
    Row const rows[] = {
        {"a<b & 'c'", "a&lt;b &amp; 'c'", "a&lt;b &amp; 'c'"},
        {"x^2", "x&#94;2", "x&#94;2"},
        {"`q` \"r\" >", "&#96;q&#96; &quot;r&quot; &gt;", "&#96;q&#96; &quot;r&quot; &gt;"},
        {"l1\nl2\r\n", "l1\nl2\r\n", "l1&#10;l2&#13;&#10;"},
        {"tab\tdel\x7f", "tab&#9;del&#127;", "tab&#9;del&#127;"},
        {"\xc3\xb6", "&#246;", "&#246;"},                         // two bytes
        {"\xe2\x82\xac", "&#8364;", "&#8364;"},                   // three bytes
        {"\xf0\x9f\x98\x80", "&#128512;", "&#128512;"},           // four bytes
        {"\xc3" "A", "&#3;A", "&#3;A"},                           // cut short: the bits read so far
        {"a\x81" "b", "a&#1;b", "a&#1;b"},                        // stray continuation: its low seven bits
        {"ab\x80" "cd", "ab", "ab"},                              // ... so a stray 0x80 ends the text
        {" !#$%()*+,-./09:;=?@AZ[\\]_az{|}~", " !#$%()*+,-./09:;=?@AZ[\\]_az{|}~",
         " !#$%()*+,-./09:;=?@AZ[\\]_az{|}~"},
    };
    for (Row const& row : rows)
    {
        EXPECT_EQ(escapedText(row.text), row.asText) << row.text;
        EXPECT_EQ(escapedAttribute(row.text), row.asAttribute) << row.text;
    }
}

TEST(XmlElement, AttributesWrapAfterTheColumn)
{
    std::string const path(300, 'p');
    XmlElement file("file");
    file.SetAttribute("path", String(path));
    file.SetAttribute("b", "1");
    file.SetAttribute("c", "2");
    // The path run is 1 + 4 + 2 + 300 + 1 = 308 bytes, beyond 200, so b wraps to align with the
    // first attribute: 2 for the indent, 5 for bracket and name, 1 for the space, 8 in all.
    // Counting restarts there, so c stays beside b.
    EXPECT_EQ(elementText(file, 2), "  <file path=\"" + path + "\"\r\n        b=\"1\" c=\"2\"/>");
    EXPECT_EQ(elementText(file, -1), "<file path=\"" + path + "\" b=\"1\" c=\"2\"/>");

    // The run must exceed the column: ' a="12345"' is 10 bytes.
    XmlElement exact("e");
    exact.SetAttribute("a", "12345");
    exact.SetAttribute("b", "1");
    EXPECT_EQ(elementText(exact, 0, 10), "<e a=\"12345\" b=\"1\"/>");
    // Replaces the value in place; the run is now 11 bytes, more than 10, so b wraps to column 3.
    exact.SetAttribute("a", "123456");
    EXPECT_EQ(elementText(exact, 0, 10), "<e a=\"123456\"\r\n   b=\"1\"/>");

    // Escapes count with their written length.
    XmlElement escaped("e");
    escaped.SetAttribute("a", "&&");
    escaped.SetAttribute("b", "1");
    // Unescaped, the run would be 7 bytes; each written ampersand takes 5, which makes 15, just
    // over 14.
    EXPECT_EQ(elementText(escaped, 0, 14), "<e a=\"&amp;&amp;\"\r\n   b=\"1\"/>");
}

TEST(XmlElement, AttributesKeepTheirFirstPlace)
{
    XmlElement e("e");
    e.SetAttribute("b", "1");
    e.SetAttribute("a", "2");
    // Replaces the first value of b without moving it behind a.
    e.SetAttribute("b", "3");
    e.SetAttribute("B", "4"); // names are case-sensitive
    EXPECT_EQ(elementText(e, 0), "<e b=\"3\" a=\"2\" B=\"4\"/>");
    EXPECT_EQ(e.GetStringAttribute("b"), "3");
    EXPECT_EQ(e.GetStringAttribute("missing"), "");

    // A null child is ignored, so the element still has no first child.
    e.AddChildElement(nullptr);
    EXPECT_EQ(e.GetFirstChildElement(), nullptr);
}

TEST(XmlElement, Documents)
{
    XmlElement root("c74object");
    root.SetAttribute("name", "x");
    XmlElement* const digest = element("digest");
    digest->AddTextElement("abc");
    root.AddChildElement(digest);

    // The prolog's own two line feeds are kept, and one CR LF is still added between it and the
    // tree.
    String const prolog("<?xml-stylesheet href=\"./_c74_ref.xsl\" type=\"text/xsl\"?>\n\n");
    std::string const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    std::string const comment = "\r\n\r\n<!-- created by libzsp v5.0.2 - DATE -->\r\n\r\n";
    std::string const tree = "<c74object name=\"x\">\r\n  <digest>abc</digest>\r\n</c74object>";

    // The two flags choose single-line output and the XML declaration. The creation comment
    // appears only when the declaration is written in the multi-line form.
    std::string const page = root.CreateDocument(prolog, false, true, "UTF-8", 200).GetStdString();
    EXPECT_EQ(zsp::test::MaskCreatedByDate(page), declaration + comment + prolog.GetStdString() + "\r\n" + tree + "\r\n");
    // Writing leaves the tree as it was.
    EXPECT_EQ(zsp::test::MaskCreatedByDate(root.CreateDocument(prolog, false, true, "UTF-8", 200).GetStdString()), zsp::test::MaskCreatedByDate(page));

    EXPECT_TRUE(root.CreateDocument("", false, true, "ISO-8859-1", 200)
                    .StartsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"));
    EXPECT_EQ(zsp::test::MaskCreatedByDate(root.CreateDocument("", false, true, "UTF-8", 200).GetStdString()), declaration + comment + tree + "\r\n");
    EXPECT_EQ(root.CreateDocument("", false, false, "UTF-8", 200), tree + "\r\n");

    std::string const line = "<c74object name=\"x\"><digest>abc</digest></c74object>";
    // In single-line form one space joins the parts, an empty prolog adds no second space, and no
    // line end follows the tree.
    EXPECT_EQ(root.CreateDocument("<!DOCTYPE x>", true, true, "UTF-8", 200), declaration + " <!DOCTYPE x> " + line);
    EXPECT_EQ(root.CreateDocument("", true, true, "UTF-8", 200), declaration + " " + line);
    EXPECT_EQ(root.CreateDocument("", true, false, "UTF-8", 200), line);
    EXPECT_EQ(root.CreateDocument("<p/>", false, false, "UTF-8", 200), "<p/>\r\n" + tree + "\r\n");
}
