/*
 * Checks the reference page helpers by comparing their output with exact expected text. XML trees
 * are turned into a string first, so tag order, escaping and the treatment of empty parts are all
 * fixed by one comparison; the attribute lookups and the LaTeX and Markdown translations are
 * compared directly. A change in the wording or layout of the pages therefore has to be made here
 * as well.
 */
#include "MaxReferencePages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using zsp::MaxReferencePages;
using zsp::String;

namespace
{

std::string OneLine(zsp::XmlElement* element)
{
    // The generators hand over ownership of the tree, so it is held here and freed once its text
    // has been taken.
    std::unique_ptr<zsp::XmlElement> const owned(element);
    return owned->CreateDocument(String(), true, false, "UTF-8", 200).GetStdString();
}

TEST(MaxReferencePages, HiddenAttributes)
{
    // The bare "_parameter_" counts as a prefix with nothing after it, while
    // "##parameter_minmax##" does not start with it and has to be matched in its own right.
    for (char const* name : {"numinlets", "patching_rect", "parameter_mappable", "##parameter_minmax##",
                             "_parameter_range", "_parameter_"})
        EXPECT_TRUE(MaxReferencePages::attributeShouldBeHidden(name)) << name;
    // "_parameter_" only as a prefix; names compared byte for byte.
    for (char const* name : {"my_parameter_range", "NUMINLETS", "speakers", "", "parameter_enable"})
        EXPECT_FALSE(MaxReferencePages::attributeShouldBeHidden(name)) << name;
}

TEST(MaxReferencePages, WellKnownAttributes)
{
    // The same three strings serve every lookup, so the last one, for "Speakers", also proves that
    // an unknown name clears what the "mode" lookup left in them.
    String type, description, digest;
    MaxReferencePages::getAttributeDescription(type, description, digest, "speakers");
    EXPECT_EQ(type, "int");
    EXPECT_EQ(digest, "number of output channels");
    EXPECT_EQ(description, "The <m> speakers </m> attribute represents the number of output channels of the object. "
                           "This  attribute must be set in the object box, when the object is instantiated; it can "
                           "not be later set with a message, since  the number of signal inlets or outlets can not be "
                           "changed dynamically.");
    MaxReferencePages::getAttributeDescription(type, description, digest, "channels");
    EXPECT_EQ(digest, "number of input and output channels");
    MaxReferencePages::getAttributeDescription(type, description, digest, "port");
    EXPECT_EQ(type, "int");
    EXPECT_EQ(description, "Port number.");
    MaxReferencePages::getAttributeDescription(type, description, digest, "embed");
    EXPECT_EQ(type, "boolean");
    EXPECT_EQ(digest, "store state within the patcher");
    MaxReferencePages::getAttributeDescription(type, description, digest, "mode");
    EXPECT_TRUE(description.StartsWith("The <m> mode </m> attribute is used to specify the \"input type\""));
    EXPECT_TRUE(description.EndsWith("@mode \"m 2 s 1\""));
    MaxReferencePages::getAttributeDescription(type, description, digest, "Speakers");
    EXPECT_TRUE(type.IsEmpty() && description.IsEmpty() && digest.IsEmpty());
}

TEST(MaxReferencePages, Methods)
{
    // The three entries cover the variants: two types lose just the outermost brackets, empty
    // types leave out the arglist, and a full stop is added unless the text already ends in one.
    // The break before "Possible values:" is inserted as text, hence its escaped form in the XML.
    zsp::OscDocumentation documentation;
    documentation.Add(zsp::OscAddressPattern("/gain"), "[number][number]", "Gain in dB Possible values: any", "gain");
    documentation.Add(zsp::OscAddressPattern("/clear"), "", "clears all", "clear");
    documentation.Add(zsp::OscAddressPattern("/mode"), "[int]", "a < b & c.", "mode");
    EXPECT_EQ(OneLine(MaxReferencePages::generateMethodsElement(documentation)),
              "<methodlist><method name=\"/gain\"><arglist><arg type=\"number][number\"/></arglist>"
              "<description>Gain in dB&lt;br/&gt;Possible values: any.</description><digest>gain</digest></method>"
              "<method name=\"/clear\"><description>clears all.</description><digest>clear</digest></method>"
              "<method name=\"/mode\"><arglist><arg type=\"int\"/></arglist><description>a &lt; b &amp; c."
              "</description><digest>mode</digest></method></methodlist>");
}

TEST(MaxReferencePages, SeeAlso)
{
    // An empty list element is still written as an opening and a closing tag.
    EXPECT_EQ(OneLine(MaxReferencePages::generateSeeAlsoElement("")), "<seealsolist>\r\n</seealsolist>");
    // Splitting at the commas gives "a", " b", "" and "c "; the names are trimmed and the empty
    // one is dropped.
    EXPECT_EQ(OneLine(MaxReferencePages::generateSeeAlsoElement("a, b,,c ")),
              "<seealsolist><seealso name=\"a\"/><seealso name=\"b\"/><seealso name=\"c\"/>"
              "<seealso name=\"vorta5.overview\"/></seealsolist>");
}

TEST(MaxReferencePages, MarkupForEachFormat)
{
    // LaTeX keeps the spaces inside the markup, and each two-byte UTF-8 umlaut becomes an accent
    // command.
    EXPECT_EQ(MaxReferencePages::cleanForLaTeX("<m> gain </m> a_b ~x<br/><i>it</i> <o>o</o> & \xC3\xA4\xC3\xB6"),
              "\\textit{ gain } a\\_b $\\sim$\\xspacex\\newline \\textit{it} \\textit{o} \\& \\\"a\\\"o");
    // Here the inner spaces must go, since Markdown does not read an asterisk followed by a space
    // as opening emphasis.
    EXPECT_EQ(MaxReferencePages::cleanForMarkdown("<m> gain </m> <o>obj</o> <i> it </i><br/>"),
              "*gain* *obj* *it*<br/>");
    EXPECT_EQ(MaxReferencePages::getArgumentText("[number]"), "number");
    // A closing bracket is removed even when the text does not start with an opening one.
    EXPECT_EQ(MaxReferencePages::getArgumentText("n[x]"), "n[x");
    EXPECT_EQ(MaxReferencePages::getArgumentText(""), "");
}

} // namespace
