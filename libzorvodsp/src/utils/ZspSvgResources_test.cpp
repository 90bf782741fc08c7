/*
 * Builds the library's icons and checks them as finished text and as element trees. One icon is
 * compared whole, the listener variants by fragments of their geometry, and the full set by a
 * table of canvas sizes and element structures, for which a small scanner reduces a document to
 * its tags and attribute names. The remaining cases cover the numeric order of the zoom icons,
 * values beyond the enumeration and the root element alone. Trees obtained directly are held in
 * unique_ptr because the caller owns them, while the text functions return plain strings with
 * nothing to free.
 */
#include "utils/ZspSvgResources.h"

#include "common/ZspTextPatternTestSupport.h"
#include "utils/ZspXmlElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using zsp::String;
using zsp::SvgResources;
using zsp::XmlElement;

namespace
{

// The element structure of a document: "name[attribute names]" for an opening tag (with a
// trailing "/" when it closes itself), "/name" for a closing tag; the root is just "svg".
std::string skeleton(std::string const& document)
{
    // One forward scan with a single index, not a general parser: it relies on the writer's
    // escaping and its fixed name="value" form. For example <g><path d="M0 0"/></g> gives "g[]
    // path[d]/ /g". Text between tags is skipped, since the outer search only looks for the next
    // '<'.
    std::string result;
    std::size_t i = 0;
    // Line ends count as blanks because the writer may wrap a long attribute list onto a new line
    // inside the tag.
    auto const isBlank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    while ((i = document.find('<', i)) != std::string::npos)
    {
        ++i;
        if (document[i] == '?' || document[i] == '!')
            continue; // declaration, comment
        if (!result.empty())
            result += ' ';
        bool const closing = document[i] == '/';
        if (closing)
            ++i;
        // The name ends at a blank when attributes follow, at '>' for a bare or closing tag, and
        // at '/' for a tag that closes itself at once.
        std::size_t const nameEnd = document.find_first_of(" \r\n/>", i);
        std::string const name = document.substr(i, nameEnd - i);
        i = nameEnd;
        if (closing)
        {
            result += "/" + name;
            continue;
        }
        std::string names;
        for (;;)
        {
            while (isBlank(document[i]))
                ++i;
            if (document[i] == '/' || document[i] == '>')
                break;
            // Jumping from the opening quote to the closing one steps over the whole value, so
            // blanks, '/' or '=' within a value cannot be mistaken for the end of the tag or for
            // another attribute.
            std::size_t const equals = document.find("=\"", i);
            names.append(names.empty() ? "" : ",").append(document, i, equals - i);
            i = document.find('"', equals + 2) + 1; // values are escaped: no quote inside
        }
        // The root's attribute names are dropped to keep the table rows short; the default header
        // test compares them in full.
        result += name == "svg" ? name : name + "[" + names + "]";
        if (document[i] == '/')
            result += '/';
    }
    return result;
}

// Building blocks for the expected structures. The names stand in the order they were first set on
// the element, because the tree appends new attributes at the end, so setting the same attributes
// in another order changes the result.
std::string const ear = "circle[stroke,cx,cy,r]/";
std::string const gradient = "radialGradient[id,cx,cy,r,gradientUnits] stop[offset,style]/ stop[offset,style]/ /radialGradient";
std::string const head = "circle[fill,stroke,cx,cy,r]/";
std::string const plain = "path[d]/";
std::string const filled = "path[d,stroke,stroke-width,fill]/";
std::string const outlined = "path[stroke,stroke-width,d]/";

std::string svg(std::string const& shapes)
{
    return "svg " + shapes + " /svg";
}

} // namespace

TEST(SvgResources, ListenerFrontDocument)
{
    // The date differs from run to run and is therefore masked before the comparison. The line
    // break before xml:space comes from the wrap column of 200: the attributes up to overflow take
    // 183 bytes, so enable-background still fits the rule, and with it the count is 225, which
    // moves the next attribute to a new line.
    EXPECT_EQ(zsp::test::MaskCreatedByDate(SvgResources::GetSvgFor(SvgResources::ListenerFront).GetStdString()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "\r\n"
              "<!-- created by libzsp v5.0.2 - DATE -->\r\n"
              "\r\n"
              "<svg version=\"1.1\" id=\"Layer_1\" xmlns=\"http://www.w3.org/2000/svg\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"88.845\" height=\"68.023\" "
              "viewBox=\"0 0 88.845 68.023\" overflow=\"visible\" enable-background=\"new 0 0 88.845 68.023\"\r\n"
              "     xml:space=\"preserve\">\r\n"
              "  <circle stroke=\"#000000\" cx=\"14.435\" cy=\"33.039\" r=\"13.935\"/>\r\n"
              "  <circle stroke=\"#000000\" cx=\"59.927\" cy=\"33.16\" r=\"14.418\"/>\r\n"
              "  <radialGradient id=\"XMLID_2_\" cx=\"8.9937\" cy=\"-4.8872\" r=\"85.8003\" gradientUnits=\"userSpaceOnUse\">\r\n"
              "    <stop offset=\"0\" style=\"stop-color:#FFFFFF\"/>\r\n"
              "    <stop offset=\"1\" style=\"stop-color:#000000\"/>\r\n"
              "  </radialGradient>\r\n"
              "  <circle fill=\"url(#XMLID_2_)\" stroke=\"#000000\" cx=\"37.614\" cy=\"31.813\" r=\"31.313\"/>\r\n"
              "</svg>\r\n");
}

TEST(SvgResources, ListenerGeometry)
{
    std::string const top = SvgResources::GetSvgFor(SvgResources::ListenerTopWithHeadphones).GetStdString();
    // Numbers are matched as written text, so a change in how doubles are formatted shows up here
    // as well as a moved shape. Using EXPECT lets the loop go on and report each missing fragment.
    for (char const* expected :
         {"<circle stroke=\"#000000\" cx=\"44.435\" cy=\"5.435\" r=\"4.935\"/>",
          "<circle stroke=\"#000000\" cx=\"14.435\" cy=\"37.435\" r=\"13.935\"/>",
          "<circle stroke=\"#000000\" cx=\"73.927\" cy=\"37.557\" r=\"14.418\"/>",
          "<radialGradient id=\"XMLID_2_\" cx=\"15.9937\" cy=\"-0.4907\" r=\"85.8003\"",
          "<circle fill=\"url(#XMLID_2_)\" stroke=\"#000000\" cx=\"44.614\" cy=\"36.209\" r=\"31.313\"/>",
          "<line fill=\"none\" stroke=\"#000000\" stroke-width=\"13\" x1=\"11.28\" y1=\"36.883\" x2=\"78.283\" y2=\"36.883\"/>"})
        EXPECT_NE(top.find(expected), std::string::npos) << expected;

    // The gradient uses userSpaceOnUse coordinates, so it has to move along with the head circle.
    // Compared with ListenerFront, the head goes from x 37.614 to 44.614 and the gradient from
    // 8.9937 to 15.9937, both by 7. The path fragment stops at the opening quote, leaving the
    // curve data unchecked.
    std::string const headphones = SvgResources::GetSvgFor(SvgResources::ListenerFrontWithHeadphones).GetStdString();
    for (char const* expected : {"cx=\"14.435\" cy=\"39.732\" r=\"13.935\"", "cx=\"74.927\" cy=\"39.854\" r=\"14.418\"",
                                 "cx=\"15.9937\" cy=\"1.8062\" r=\"85.8003\"", "cx=\"44.614\" cy=\"38.506\" r=\"31.313\"",
                                 "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"5\" d=\""})
        EXPECT_NE(headphones.find(expected), std::string::npos) << expected;

    // The rotation by 90 degrees about (38, 34) takes the small circle from the top, (38.435,
    // 5.435), to the right side, (66.565, 34.435). In the second group the translation is scaled
    // too, so 330 and 150 move the path by 26.4 and 12 canvas units, and its stroke width of 10 is
    // drawn as 0.8.
    std::string const right = SvgResources::GetSvgFor(SvgResources::ListenerRight).GetStdString();
    for (char const* expected : {"<g transform=\"rotate(90 38 34)\">", "cx=\"38.435\" cy=\"5.435\" r=\"4.935\"",
                                 "cx=\"9.9937\" cy=\"-0.4907\" r=\"85.8003\"", "cx=\"38.614\" cy=\"36.209\" r=\"31.313\"",
                                 "<g transform=\"scale(0.08) translate(330 150)\" stroke=\"black\">",
                                 "<path stroke-width=\"10\" d=\""})
        EXPECT_NE(right.find(expected), std::string::npos) << expected;
}

TEST(SvgResources, EveryIconHasItsCanvasAndStructure)
{
    struct Row
    {
        // Width and height are kept as text, to be compared with the attribute strings exactly.
        SvgResources::Type type;
        char const* width;
        char const* height;
        std::string structure;
    };
    // One row per icon, in the order of the enumeration. A new icon needs its enumerator, a new
    // numberOfTypes and a row at the matching position.
    Row const rows[] = {
        {SvgResources::ListenerFront, "88.845", "68.023", svg(ear + " " + ear + " " + gradient + " " + head)},
        {SvgResources::ListenerFrontWithHeadphones, "89.845", "70.32",
         svg(ear + " " + ear + " " + gradient + " " + head + " path[fill,stroke,stroke-width,d]/")},
        {SvgResources::ListenerTop, "76.845", "68.023", svg(ear + " " + ear + " " + ear + " " + gradient + " " + head)},
        {SvgResources::ListenerTopWithHeadphones, "88.845", "68.023",
         svg(ear + " " + ear + " " + ear + " " + gradient + " " + head + " line[fill,stroke,stroke-width,x1,y1,x2,y2]/")},
        {SvgResources::ListenerRight, "76.845", "68.023",
         svg("g[transform] " + ear + " " + gradient + " " + head + " /g g[transform,stroke] path[stroke-width,d]/ /g")},
        {SvgResources::MagnifyingGlass, "483.083", "483.083", svg("g[] " + filled + " /g")},
        {SvgResources::PadLock, "512", "512", svg(plain + " " + plain)},
        {SvgResources::PadUnLock, "512", "512", svg(plain + " " + plain)},
        {SvgResources::PadLock2, "32", "32", svg(plain)},
        {SvgResources::PadUnLock2, "32", "32", svg(plain)},
        {SvgResources::PadLock3, "200", "200", svg("g[] " + outlined + " " + outlined + " /g")},
        {SvgResources::PadUnLock3, "200", "200", svg("g[] " + outlined + " " + outlined + " /g")},
        {SvgResources::PlusButton, "512", "512", svg("g[] " + filled + " " + filled + " /g")},
        {SvgResources::MinusButton, "512", "512", svg("g[] " + filled + " " + filled + " /g")},
        {SvgResources::CrossButton, "512", "512", svg("g[] " + filled + " " + filled + " /g")},
        {SvgResources::CautionButton, "512", "512", svg("g[] " + filled + " " + filled + " " + filled + " /g")},
        {SvgResources::CloudUploading, "512", "512", svg(plain)},
        {SvgResources::CloudDownloading, "512", "512", svg(plain)},
        {SvgResources::PowerButton, "512", "512", svg(plain + " " + plain)},
        {SvgResources::RefreshArrow1, "512", "512", svg(plain)},
        {SvgResources::RefreshArrow2, "512", "512", svg(plain + " " + plain)},
        {SvgResources::ZoomOut, "800", "800", svg(plain + " " + plain)},
        {SvgResources::ZoomIn, "800", "800", svg(plain + " " + plain)},
        {SvgResources::Notepad, "512", "512", svg(plain)},
        {SvgResources::GearWithWrench, "512", "512", svg(plain)},
    };
    // Together with the index check in the loop, this shows that the enumerators run from 0 to 24
    // without a gap and that no icon is left out of the table.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(SvgResources::numberOfTypes));

    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        Row const& row = rows[i];
        ASSERT_EQ(static_cast<std::size_t>(row.type), i);
        std::string const text = SvgResources::GetSvgFor(row.type).GetStdString();
        // Calling rfind with position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n", 0), 0u) << i;
        EXPECT_EQ(skeleton(text), row.structure) << i;

        // The text call above has already used up its own tree, so a second one is built to read
        // the root attributes. The null check is an ASSERT because the following lines dereference
        // the tree.
        std::unique_ptr<XmlElement> const tree(SvgResources::CreateSvgFor(row.type));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetStringAttribute("width"), row.width) << i;
        EXPECT_EQ(tree->GetStringAttribute("height"), row.height) << i;
        // Both canvas attributes must agree with width and height; for ListenerFrontWithHeadphones
        // they are "0 0 89.845 70.32" and "new 0 0 89.845 70.32".
        String const size = String(row.width) + " " + row.height;
        EXPECT_EQ(tree->GetStringAttribute("viewBox"), "0 0 " + size) << i;
        EXPECT_EQ(tree->GetStringAttribute("enable-background"), "new 0 0 " + size) << i;
    }
}

TEST(SvgResources, ZoomOutComesBeforeZoomIn)
{
    // The minus sign is a plain bar; the plus sign crosses it.
    std::unique_ptr<XmlElement> const out(SvgResources::CreateSvgFor(SvgResources::Type(21)));
    // Raw numbers are used in place of the enumerator names, so swapping the two names in the
    // enumeration does not go unnoticed.
    std::unique_ptr<XmlElement> const in(SvgResources::CreateSvgFor(SvgResources::Type(22)));
    // The first path is common to both icons and the second is the sign, so the order of the two
    // children matters here.
    String const minus = out->GetFirstChildElement()->GetNextElement()->GetStringAttribute("d");
    String const plus = in->GetFirstChildElement()->GetNextElement()->GetStringAttribute("d");
    EXPECT_LT(minus.Length(), plus.Length());
    EXPECT_EQ(out->GetFirstChildElement()->GetStringAttribute("d"), in->GetFirstChildElement()->GetStringAttribute("d"));
}

TEST(SvgResources, ValuesOutsideTheEnumerationGiveNothing)
{
    // The values -1 and 25 lie directly on either side of the valid range 0 to 24. The enumeration
    // has int as its fixed underlying type, so converting such values to it is well defined.
    for (int value : {-1, 25, 1000})
    {
        EXPECT_EQ(SvgResources::CreateSvgFor(SvgResources::Type(value)), nullptr) << value;
        EXPECT_EQ(SvgResources::GetSvgFor(SvgResources::Type(value)), "") << value;
    }
    EXPECT_EQ(SvgResources::toString(nullptr), "");
}

TEST(SvgResources, DefaultHeader)
{
    std::unique_ptr<XmlElement> const header(SvgResources::getDefaultSvgHeader(88.845, 512));
    // The wrap column of 1000 keeps the attributes on one line; at 200 xml:space would wrap.
    // Leaving out the declaration keeps the date out of the text, so no masking is needed.
    EXPECT_EQ(header->CreateDocument("", false, false, "UTF-8", 1000),
              "<svg version=\"1.1\" id=\"Layer_1\" xmlns=\"http://www.w3.org/2000/svg\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"88.845\" height=\"512\" "
              "viewBox=\"0 0 88.845 512\" overflow=\"visible\" enable-background=\"new 0 0 88.845 512\" "
              "xml:space=\"preserve\"/>\r\n");

    // The text overload passes its arguments on unchanged: "1e2" is not turned into 100.
    std::unique_ptr<XmlElement> const texts(SvgResources::getDefaultSvgHeader(String("1e2"), String("70.32")));
    EXPECT_EQ(texts->GetStringAttribute("viewBox"), "0 0 1e2 70.32");
}
