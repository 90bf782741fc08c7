// vorta.viewer as a user meets it through maxhost: its attributes (defaults, clips, labels,
// orders, enumerations), its outlets and their assistance, and "reset".
#include "VortaViewerHost.h"

#include <fstream>

namespace viewertest {
namespace {

// Each test runs one scripted session and reads the posted lines as text. The helper keeps the
// "outlet 6: " prefix, so expected values have to carry it too.
class ViewerAttributes : public ViewerHostTest {
protected:
    // The dump outlet's answers (outlet 6), in order.
    static std::vector<std::string> answers(const std::string& out) { return linesStarting(out, "outlet 6: "); }
};

// The box arguments lie outside their ranges on purpose and must come back clipped: 300 sources as
// 250, 200 speakers as 128, width 50 as 100, height 2000 as 1600. Zoom has a lower bound of 0.1,
// so 0.05 is raised, while 1000 is kept as given.
TEST_F(ViewerAttributes, DefaultsClipsAndMetadata) {
    Result r = viewer({"getnumsources", "getnumspeakers", "getwidth", "getheight", "zoom 0.05", "getzoom", "zoom 1000",
                       "getzoom", "getformat", "getlayout", "getaperturecolor", "getwindowtitle", "getwindowtopleft",
                       "getdefer", "getdisplay", "getgridmode", "getviewpoint", "generatexml"},
                      {"@numsources", "300", "@numspeakers", "200", "@width", "50", "@height", "2000"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The long decimals are 32-bit floats printed in double precision: 0.1 shows as
    // 0.10000000149011612 and 0.62 as 0.6200000047683716. Holding such an attribute as a double
    // would change this text.
    const std::vector<std::string> expected{
        "outlet 6: numsources 250", "outlet 6: numspeakers 128", "outlet 6: width 100", "outlet 6: height 1600",
        "outlet 6: zoom 0.10000000149011612", "outlet 6: zoom 1000.", "outlet 6: format aed",
        "outlet 6: layout single", "outlet 6: aperturecolor 1. 1. 1. 0.6200000047683716",
        "outlet 6: windowtitle Viewer", "outlet 6: windowtopleft 50. 800.", "outlet 6: defer 0",
        "outlet 6: display 1", "outlet 6: gridmode circular", "outlet 6: viewpoint top"};
    // The whole list is compared, so a missing, extra or reordered answer fails, and generatexml
    // at the end of the script must answer nothing on this outlet.
    EXPECT_EQ(answers(r.out), expected);

    // The reference page shows the metadata: labels, enumerations, defaults, orders, bounds.
    const std::string page = slurp(path("vorta.viewer.maxref.xml"));
    ASSERT_FALSE(page.empty()) << r.out;
    // The fragments are matched literally, including the line break and tabs inside the digest, so
    // a change in the page's indentation fails here. The page gives dumpout the id 7, although its
    // messages are posted as outlet 6.
    for (const char* text :
         {"<attribute name=\"enumvals\" get=\"1\" set=\"1\" type=\"unknown\" value=\"aed xyz xy ae ade az ad vorta3 wfs\" />",
"<digest>\n\t\t\t\tnumber of sources", "(32 bits float)",
          "4.7.6 (Build ", "<outlet id=\"7\" name=\"dumpout\">", "<inlet id=\"0\" name=\"source or speaker or listener\">"})
        EXPECT_TRUE(contains(page, text)) << text;
    // The order is held as text because it is compared with the quoted value in the page.
    struct Order {
        const char* attribute;
        const char* order;
    } const orders[] = {{"numsources", "1"}, {"format", "3"}, {"width", "4"}, {"windowtitle", "6"},
                        {"zoom", "9"}, {"backgroundimagequality", "16"}, {"viewpoint", "29"}, {"orientationmode", "34"}};
    for (const Order& o : orders) {
        // The quotes around the name keep backgroundimage from matching backgroundimagequality.
        const size_t at = page.find("<attribute name=\"" + std::string(o.attribute) + "\" get=");
        ASSERT_NE(at, std::string::npos) << o.attribute;
        // The search ends at this attribute's own list; without that bound, the order of a later
        // attribute could satisfy the check.
        const size_t end = page.find("</attributelist>", at);
        EXPECT_NE(page.substr(at, end - at).find("name=\"order\" get=\"1\" set=\"1\" type=\"int\" value=\"" +
                                                  std::string(o.order) + "\""),
                  std::string::npos)
            << o.attribute;
    }
}

TEST_F(ViewerAttributes, OutletsAndAssistance) {
    Result r = viewer({":assist in 0", ":assist out 0", ":assist out 1", ":assist out 2", ":assist out 3",
                       ":assist out 4", ":assist out 5", ":assist out 6"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The inlet's assistance text differs from the inlet name in the reference page, and each is
    // pinned by its own test.
    EXPECT_EQ(linesStarting(r.out, "assist "),
              (std::vector<std::string>{"assist in 0: sources or speakers", "assist out 0: source",
                                        "assist out 1: speakers", "assist out 2: aperture/yaw/radius",
                                        "assist out 3: snapshot", "assist out 4: listener", "assist out 5: mouse",
                                        "assist out 6: dumpout"}));
}

// Every value set before the reset differs from its default, so the answers tell kept from
// restored: radius 5 6 and width 700 stay, while aperture 30 40 returns to 80 80, zoom 3 to 1 and
// showlegend 0 to 1.
TEST_F(ViewerAttributes, ResetKeepsCountsSizeTitleAndRadius) {
    Result r = viewer({":pump", "aperture 30 40", "radius 5 6", "width 700", "windowtitle Hall", "zoom 3", "showlegend 0",
                       ":pump", "reset", ":pump", "getnumsources", "getwidth", "getwindowtitle", "getradius",
                       "getaperture", "getzoom", "getshowlegend"},
                      {"@numsources", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = answers(r.out);
    const std::vector<std::string> expected{"outlet 6: numsources 2",   "outlet 6: width 700",
                                            "outlet 6: windowtitle Hall", "outlet 6: radius 5. 6.",
                                            "outlet 6: aperture 80. 80.", "outlet 6: zoom 1.",
                                            "outlet 6: showlegend 1"};
    // The edits may put lines of their own on this outlet, so only the last seven are compared.
    // This check must come first, since stepping back seven from the end of a shorter vector is
    // undefined.
    ASSERT_GE(got.size(), expected.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(got.end() - long(expected.size()), got.end()), expected) << r.out;
}

TEST_F(ViewerAttributes, BadValuesAreRefusedOrClippedAndTheObjectKeepsWorking) {
    // The same script must give the same results with defer off and on.
    for (const char* defer : {"0", "1"}) {
        Result r = viewer({":pump", std::string("defer ") + defer, "zoom nan", "zoom 1e999", "numsources -4",
                           "numsources 3", "yaw 1e999 nan foo", "sourcespositions 1e999 -1e999 5",
                           "listenerposition 1 2", "aperturecolor x y z w", "windowtopleft 30", "getwindowtopleft",
                           "gridspacing -1e30", "format bogus", "backgroundimage /no/such/file.png",
                           "showsources 1.5", "name 1 2", "sourcecolor 1", ":pump", "getyaw", "getzoom",
                           ":snapshot " + path("bad.png")},
                          {"@numsources", "2"}, {"--threaded"});
        ASSERT_EQ(r.status, 0) << r.err;
        // One atom sets both coordinates: the absent second one becomes 0 and does not keep the
        // default 800.
        EXPECT_TRUE(contains(r.out, "outlet 6: windowtopleft 30. 0.")) << r.out;
        EXPECT_TRUE(contains(r.out, "error vorta.viewer: Couldnt locate file :  /no/such/file.png")) << r.out;
        // An unknown format is posted as a warning, unlike the missing picture, which is an error.
        EXPECT_TRUE(contains(r.out, "warn vorta.viewer: unknown coordinate type: bogus")) << r.out;
        // An infinite yaw is clipped to 180 and wrapped; the atoms that are no numbers count as 0.
        EXPECT_TRUE(contains(r.out, "outlet 6: yaw -180. 0. 0.")) << r.out;
        // The snapshot is the last line of the script, so it shows that the viewer can still draw
        // after all the bad input.
        EXPECT_TRUE(contains(r.out, "snapshot written to")) << r.out;
        EXPECT_TRUE(std::filesystem::exists(path("bad.png")));
    }
}

// Damaged picture files (a bad chunk, a corrupt image stream, a cut header) leave the view without
// a picture and the host running; each is reported, as a missing one is.
TEST_F(ViewerAttributes, DamagedBackgroundPicturesFailCleanly) {
    const std::vector<unsigned char> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const std::vector<unsigned char> header{0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4, 8, 2, 0, 0, 0};
    const std::vector<unsigned char> wrongCrc{1, 2, 3, 4};
    const std::vector<unsigned char> garbage{0, 0, 0, 3, 'I', 'D', 'A', 'T', 'x', 'y', 'z', 0, 0, 0, 0};
    // Binary mode keeps the line-end bytes of the signature unchanged on every platform. The
    // stream closes when the lambda returns, so the file is complete before the session opens it.
    auto write = [this](const char* name, std::vector<std::vector<unsigned char>> parts) {
        std::ofstream out(path(name), std::ios::binary);
        for (const auto& part : parts) out.write(reinterpret_cast<const char*>(part.data()), std::streamsize(part.size()));
    };
    // Only 12 of the header's 21 bytes are written, so the file ends inside its first chunk, 20
    // bytes in.
    write("cut.png", {signature, std::vector<unsigned char>(header.begin(), header.begin() + 12)});
    // Here the header is whole, but the checksum after it does not match.
    write("crc.png", {signature, header, wrongCrc, garbage});
    Result r = viewer({":pump", "backgroundimage " + path("cut.png"), "backgroundimage " + path("crc.png"),
                       "backgroundimage " + path("missing.png"), ":pump", ":snapshot " + path("after.png")},
                      {"@numsources", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The path appears twice in the message, first plain in the general part and then quoted at
    // the start of the fault.
    const auto undecodable = [this](const char* name) {
        return "error vorta.viewer: error loading file " + path(name) + ": \"" + path(name) +
               "\" is not a picture that can be read (PNG, JPEG or GIF)";
    };
    // Exact equality requires one error for each file, in script order, and no others. A missing
    // file has its own wording, distinct from one that was found but could not be decoded.
    EXPECT_EQ(linesStarting(r.out, "error "),
              (std::vector<std::string>{undecodable("cut.png"), undecodable("crc.png"),
                                        "error vorta.viewer: Couldnt locate file :  " + path("missing.png")}));
    EXPECT_TRUE(contains(r.out, "snapshot written to")) << r.out;
}

}  // namespace
}  // namespace viewertest
