/*
 * Feeds literal documents to the XML reader and checks the tree and the last error separately,
 * because either can be present without the other. The LegacyXmlFiles fixture gives the writer a
 * temporary directory, where whole files are compared and one is read back, so the expected
 * strings fix the escaping, attribute order and line layout.
 */
#include "files/ZorvoDspXml.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;

// The error is copied out because the document that keeps it ends with parseText, while the root
// belongs to the caller and lives on.
struct Parsed {
    std::unique_ptr<XmlElement> root;
    std::string error;
};

Parsed parseText(const std::string& text) {
    XmlDocument document{String(text)};
    Parsed p;
    p.root.reset(document.getDocumentElement());
    p.error = document.getLastParseError().ToStdString();
    return p;
}

// Decimal 65 and hexadecimal 41 both name A. An unknown entity yields its bare name: the & in the
// expected AA&nbsp comes from &AMP;, and &nbsp; adds only nbsp.
TEST(LegacyXmlReader, EntitiesAndReferences) {
    Parsed p = parseText("<a v=\"&#65;&#x41;&AMP;&nbsp;&lt;&quot;\">&#65;&#x41;&Amp;&nbsp;&apos;</a>");
    ASSERT_TRUE(p.root);
    EXPECT_EQ(p.root->getStringAttribute("v"), "AA&nbsp<\"");
    ASSERT_EQ(p.root->getNumChildElements(), 1);
    EXPECT_EQ(p.root->getChildElement(0)->getText(), "AA&nbsp'");
    EXPECT_EQ(p.error, "");

    // Code point 233 and the literal bytes c3 a9 must end as the same UTF-8 character; 20AC needs
    // three bytes.
    Parsed utf = parseText("<a v=\"&#233;\xc3\xa9\">&#x20AC;</a>");
    ASSERT_TRUE(utf.root);
    EXPECT_EQ(utf.root->getStringAttribute("v"), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(utf.root->getChildElement(0)->getText(), "\xe2\x82\xac");

    // Bad escapes are reported and the parse goes on.
    Parsed bad = parseText("<a v=\"&#xZ1;x\">&#z;</a>");
    ASSERT_TRUE(bad.root);
    EXPECT_EQ(bad.error, "illegal escape sequence");
    Parsed endless = parseText("<a v=\"&#12");  // the end inside a reference never reads past it
    EXPECT_FALSE(endless.root);
}

// A null root is the sign of failure, not the error text: an unterminated comment or processing
// instruction before the root gives no element and an empty error. The leniency is fixed here too:
// </c> may close b, and what trails the root is not reported.
TEST(LegacyXmlReader, TableOfCases) {
    struct Case {
        const char* text;
        bool hasRoot;
        const char* error;
    } cases[] = {
        {"", false, "not enough input"},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", true, ""},
        {"<!DOCTYPE a <", false, "malformed DTD"},
        {"<?xml version=\"1.0\"?><!-- c --><?pi x?><a/>", true, ""},
        {"<!-- unterminated <a/>", false, ""},
        {"<?pi unterminated <a/>", false, ""},
        {"< >", false, "tag name missing"},
        {"<a b=c/>", true, ""},
        {"<a b/>", false, "expected '=' after attribute 'b'"},
        {"<a $/>", false, "illegal character found in a: '$'"},
        {"<a b=\"x", false, "unmatched quotes"},
        {"<a><![CDATA[x", false, "unterminated CDATA section"},
        {"<a>text <!-- open", false, "unterminated comment"},
        {"<a><b>", false, "unmatched tags"},
        {"<a>text", false, "unmatched tags"},
        {"<a><b></c></a>", true, ""},
        {"<a/> trailing <b/>", true, ""},
        {"<a>x<?pi?>y</a>", true, ""},             // text around a processing instruction
        {"<a>x<?pi unterminated", false, "unmatched tags"},
        {"<a b=\"+lt;&quot;\" c='1'>text\xff\xff<?xml version=\"1.0\"?>\xff\x10\n;", false, "unmatched tags"},
    };
    for (const Case& c : cases) {
        Parsed p = parseText(c.text);
        EXPECT_EQ(p.root != nullptr, c.hasRoot) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

TEST(LegacyXmlReader, TreeShape) {
    Parsed p = parseText("<a b=c/>");
    ASSERT_TRUE(p.root);
    EXPECT_EQ(p.root->getNumAttributes(), 0);
    EXPECT_EQ(p.root->getNumChildElements(), 0);

    p = parseText("<Root x='1' y=\"2.5\">\n  <b/>\n  <c>  x </c><![CDATA[<raw>]]></Root>");
    ASSERT_TRUE(p.root);
    EXPECT_TRUE(p.root->hasTagName("root"));
    EXPECT_EQ(p.root->getIntAttribute("x", 9), 1);
    EXPECT_EQ(p.root->getDoubleAttribute("y", 0), 2.5);
    EXPECT_EQ(p.root->getIntAttribute("missing", 9), 9);
    ASSERT_EQ(p.root->getNumChildElements(), 3);  // white space between elements makes no text
    EXPECT_EQ(p.root->getChildElement(-1)->getTagName(), "b");
    EXPECT_EQ(p.root->getChildElement(1)->getChildElement(0)->getText(), "  x ");
    EXPECT_EQ(p.root->getChildElement(2)->getText(), "<raw>");
    EXPECT_EQ(p.root->getChildElement(3), nullptr);

    XmlDocument outer{String("<a><b/></a>")};
    std::unique_ptr<XmlElement> only(outer.getDocumentElement(true));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->getNumChildElements(), 0);

    // An entity expanding to markup puts its elements in place.
    p = parseText("<a>&<b/>;</a>");
    ASSERT_TRUE(p.root);
    // What stands between & and ; is no known name, so it is read as content, and neither sign is
    // left behind as a text child.
    ASSERT_EQ(p.root->getNumChildElements(), 1);
    EXPECT_EQ(p.root->getChildElement(0)->getTagName(), "b");
}

// The first input closes no tag, yet the depth error must come before the end of the text is
// noticed. 256 levels still parse, so the limit itself is allowed. Markup inside an entity is
// parsed as well and has to fail when nested too deeply.
TEST(LegacyXmlReader, DeepNestingFailsInsteadOfExhaustingTheStack) {
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    Parsed p = parseText(nested);
    EXPECT_FALSE(p.root);
    EXPECT_EQ(p.error, "elements nested deeper than 256 levels");
    std::string fine;
    for (int i = 0; i < 256; ++i) fine += "<a>";
    for (int i = 0; i < 256; ++i) fine += "</a>";
    EXPECT_TRUE(parseText(fine).root);
    std::string viaEntity = "<a>&" + nested + ";</a>";
    EXPECT_FALSE(parseText(viaEntity).root);
}

class LegacyXmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at once out of each other's directory.
        root_ = fs::temp_directory_path() / ("legacy_xml_" + std::to_string(getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    File at(const char* name) const { return File(String((root_ / name).string())); }
    // The text of a file this test wrote.
    static String textOf(const File& file) {
        String text, error;
        LoadFileAsString(file, outside::formats::XmlDocument, text, error);
        return text;
    }
    fs::path root_;
};

TEST_F(LegacyXmlFiles, WriterOutputAndRoundTrip) {
    XmlElement root("scene");
    root.setAttribute("name", String("a \"b\" <c> & d\ne"));
    root.setAttribute("count", 3);
    root.setAttribute("gain", 0.1);
    // Setting count again replaces the value in its first place, so the 4 is written before gain.
    root.setAttribute("count", 4);
    auto* child = new XmlElement("source");
    child->setAttribute("id", 1);
    root.addChildElement(child);
    root.addChildElement(XmlElement::createTextElement("caf\xc3\xa9\nx^"));
    root.addChildElement(nullptr);
    ASSERT_TRUE(root.writeToFile(at("out.xml"), "", "UTF-8", 60));
    // A line break becomes &#10; in an attribute but stays as it is in text. The accented letter
    // is written as its code point, 233, and ^ as 94. No layout is added around the text, since
    // extra white space would become part of it.
    EXPECT_EQ(textOf(at("out.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n\n"
              "<scene name=\"a &quot;b&quot; &lt;c&gt; &amp; d&#10;e\" count=\"4\" gain=\"0.1\">\n"
              "  <source id=\"1\"/>caf&#233;\nx&#94;</scene>\n");
    std::unique_ptr<XmlElement> back(XmlDocument::parse(at("out.xml")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getStringAttribute("name"), "a \"b\" <c> & d\ne");
    EXPECT_EQ(back->getChildElement(1)->getText(), "caf\xc3\xa9\nx^");
    EXPECT_EQ(XmlDocument::parse(at("missing.xml")), nullptr);
}

TEST_F(LegacyXmlFiles, LongAttributeListsWrapAlignedUnderTheFirst) {
    XmlElement root("r");
    auto* element = new XmlElement("pt");
    element->setAttribute("alpha", String("0123456789"));
    element->setAttribute("beta", String("0123456789"));
    element->setAttribute("gamma", String("0123456789"));
    root.addChildElement(element);
    ASSERT_TRUE(root.writeToFile(at("wrap.xml"), "<!DOCTYPE r>", "UTF-8", 20));
    // Counting the attributes alone, alpha with its leading space takes 19 characters, under the
    // width of 20, so beta joins the line; its 18 make 37, so gamma starts a new one. A line can
    // thus run past the width. The six spaces are the indentation of two plus four for the tag's
    // opening.
    EXPECT_EQ(textOf(at("wrap.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n\n"
              "<!DOCTYPE r>\n"
              "<r>\n"
              "  <pt alpha=\"0123456789\" beta=\"0123456789\"\n"
              "      gamma=\"0123456789\"/>\n"
              "</r>\n");
}

}  // namespace
}  // namespace legacy::zorvodsp
