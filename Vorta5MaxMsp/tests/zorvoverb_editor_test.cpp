// The reverberation editor vorta5.zorvoverb as a user meets it through maxhost (under Xvfb):
// creation and its parameter bundle, the editor window, the patcher's and pattr's state,
// "initwith", bad input, reference pages, and the pages painted into build/snapshots/editor.
#include "MaxhostRunner.h"
#include "WriterFaultCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zorvoverbeditortest
{
namespace
{

namespace fs = std::filesystem;
using maxhosttest::Result;

class EditorTest : public maxhosttest::HostFolderTest
{
protected:
    EditorTest() : HostFolderTest("zorvoverb_editor_", true) {}

    Result editor(std::vector<std::string> const& lines, std::vector<std::string> const& box = {}) const
    {
        return HostFolderTest::script("vorta5.zorvoverb", lines, box, {});
    }

    // The lines beginning with `start`, in order.
    static std::vector<std::string> starting(std::string const& out, std::string const& start)
    {
        std::vector<std::string> found;
        for (std::string const& line : lines(out))
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }

    // Index of the first line equal to `text` at or after `from`; -1 when none.
    static long find(std::vector<std::string> const& all, std::string const& text, long from = 0)
    {
        for (long i = from; i < long(all.size()); ++i)
            if (all[size_t(i)] == text)
                return i;
        return -1;
    }
};

class DisplayUnsetForEditor
{
public:
    DisplayUnsetForEditor()
    {
        if (char const* display = std::getenv("DISPLAY"))
            saved = display;
        unsetenv("DISPLAY");
    }
    ~DisplayUnsetForEditor()
    {
        if (saved)
            setenv("DISPLAY", saved->c_str(), 1);
    }

private:
    std::optional<std::string> saved;
};

TEST_F(EditorTest, CreationSendsTheParameterBundleOnceAndAnswersAssist)
{
    // Once the host enables the parameter, item 38 is recorded once; another attribute or turning
    // the parameter off records nothing more.
    Result const r = editor({":pump", ":assist in 0", ":assist out 0", ":assist out 1", "bang", "/bang", ":parameter",
                             "parameter_enable 1", ":parameter", "embed 1", "parameter_enable 0", ":parameter"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const out = starting(r.out, "outlet 0: ");
    // The creation bang, then "bang" and "/bang": three identical bundles, filters first, delays last.
    ASSERT_EQ(out.size() % 3, 0u) << r.out;
    size_t const size = out.size() / 3;
    ASSERT_GT(size, 5u);
    EXPECT_EQ(out.front(), "outlet 0: /direct/filter/params 0 0 0 0 250 4000");
    EXPECT_EQ(out[1], "outlet 0: /room/filter/params 0 0 0 0 250 4000");
    EXPECT_EQ(out[size - 1], "outlet 0: /reverb/roomoffset 0");
    for (size_t i = 0; i < size; ++i)
    {
        EXPECT_EQ(out[i], out[size + i]);
        EXPECT_EQ(out[i], out[2 * size + i]);
    }
    EXPECT_TRUE(contains(r.out, "assist in 0: inlet\nassist out 0: parameters\nassist out 1: dumpout\n")) << r.out;
    EXPECT_EQ(starting(r.out, "parameter: "),
              (std::vector<std::string>{"parameter: type 3", "parameter: type 3, info 38 1", "parameter: type 3, info 38 1"}))
        << r.out;
    EXPECT_TRUE(starting(r.out, "error").empty()) << r.out;
}

TEST_F(EditorTest, DoubleClickOpensTheEditorAndDumpEndsWithTheWindow)
{
    Result const r = editor({"/dump", ":dblclick", ":dblclick", "/dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const dump = starting(r.out, "outlet 1: ");
    long const firstHidden = find(dump, "outlet 1: /window/visible false");
    long const thenShown = find(dump, "outlet 1: /window/visible true");
    ASSERT_GE(firstHidden, 0) << r.out;
    ASSERT_GT(thenShown, firstHidden) << r.out;
    EXPECT_GE(find(dump, "outlet 1: /window/title \"Zorvoverb\""), 0);
    EXPECT_EQ(dump.front().rfind("outlet 1: /direct/filter/params", 0), 0u);
    EXPECT_EQ(dump.back().rfind("outlet 1: /window/", 0), 0u) << dump.back();
    EXPECT_TRUE(starting(r.out, "error").empty()) << r.out;
}

TEST_F(EditorTest, PatcherStateIsRestoredOnlyWithEmbed)
{
    struct Case
    {
        char const* embed;
        bool restored;
    };
    for (Case const c : {Case{"1", true}, Case{"0", false}})
    {
        SCOPED_TRACE(c.embed);
        Result const r = editor({":pump", "/reverb/tr0 2.5", ":save", ":reopen", ":pump"}, {"@embed", c.embed});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> const saved = starting(r.out, "save: ");
        std::vector<std::string> const all = lines(r.out);
        long const reopened = find(all, saved.back()) + 1;
        std::vector<std::string> const after(all.begin() + reopened, all.end());
        if (c.restored)
        {
            EXPECT_GE(find(saved, "save: data /reverb/tr0 2.5"), 0) << r.out;
            EXPECT_GE(find(saved, "save: data /window/title Zorvoverb"), 0);
            EXPECT_EQ(saved.back(), "save: data embed 1");
            // The restored edit, then the creation bang and the reload's bang, both with 2.5.
            EXPECT_EQ(find(after, "outlet 0: /reverb/tr0 2.5"), 0) << r.out;
            long const firstBang = find(after, "outlet 0: /direct/filter/params 0 0 0 0 250 4000");
            long const secondBang = find(after, "outlet 0: /direct/filter/params 0 0 0 0 250 4000", firstBang + 1);
            EXPECT_GT(firstBang, 0);
            EXPECT_GT(secondBang, firstBang);
            EXPECT_GT(find(after, "outlet 0: /reverb/tr0 2.5", secondBang), secondBang);
        }
        else
        {
            EXPECT_EQ(saved, std::vector<std::string>{"save: nothing"});
            EXPECT_GE(find(after, "outlet 0: /reverb/tr0 1.995"), 0) << r.out;
            EXPECT_LT(find(after, "outlet 0: /reverb/tr0 2.5"), 0) << r.out;
        }
        EXPECT_TRUE(starting(r.out, "error").empty()) << r.out;
    }
}

TEST_F(EditorTest, EmbedIsClippedToZeroOrOne)
{
    Result const high = editor({"embed 5", ":save"});
    ASSERT_EQ(high.status, 0) << high.err;
    EXPECT_EQ(starting(high.out, "save: ").back(), "save: data embed 1");
    Result const low = editor({"embed -2", ":save"});
    ASSERT_EQ(low.status, 0) << low.err;
    EXPECT_EQ(starting(low.out, "save: "), std::vector<std::string>{"save: nothing"});
}

TEST_F(EditorTest, OneFilterEditSendsItsThreeMessages)
{
    Result const r = editor({":pump", "/cluster/filter/params -3 0 0 0 250 4000", "/reverb/tr0 2.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const all = lines(r.out);
    long const edit = find(all, "outlet 0: /cluster/filter/params -3 0 0 0 250 4000");
    ASSERT_GT(edit, 0) << r.out;
    EXPECT_EQ(std::vector<std::string>(all.begin() + edit, all.end()),
              (std::vector<std::string>{"outlet 0: /cluster/filter/params -3 0 0 0 250 4000",
                                        "outlet 0: /cluster/filter/mute false", "outlet 0: /cluster/filter/bypass false",
                                        "outlet 0: /reverb/tr0 2.5"}));
}

TEST_F(EditorTest, PattrRoundTripRestoresWithoutABang)
{
    Result const r = editor({":pump", "/reverb/tr0 2.5", ":getvalueof", "/reverb/tr0 3", ":setvalueof", "/pattr/store"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const value = starting(r.out, "getvalueof: ");
    EXPECT_GE(find(value, "getvalueof: /reverb/tr0 2.5"), 0) << r.out;
    EXPECT_EQ(value.back().rfind("getvalueof: /window/", 0), 0u);
    std::vector<std::string> const all = lines(r.out);
    long const written = find(all, "outlet 0: /reverb/tr0 3.");
    ASSERT_GT(written, 0) << r.out;
    std::vector<std::string> const after(all.begin() + written + 1, all.end());
    EXPECT_EQ(after, (std::vector<std::string>{"outlet 0: /reverb/tr0 2.5", "notify vorta5.zorvoverb: modified"}));
}

// The editor's state in every form it is kept in (the three preset files, the patcher's
// dictionary, pattr's value), taken by a new box: "/dump" gives the same lines, the window's
// rendering engine included (a new box's window has no native window yet).
TEST_F(EditorTest, EveryFormOfTheStateGivesTheSameDumpInANewBox)
{
    std::vector<std::string> const scene{":pump",
                                         "/reverb/tr0 2.5",
                                         "/early/min 14.2",
                                         "/cluster/max 130.7",
                                         "/reverb/density 1.2345678",
                                         "/direct/filter/params -3 2 1 0 300 5000",
                                         "/room/filter/mute 1",
                                         "/viewer/source/number 3",
                                         "/viewer/source/2/aed 40 0 2.345678",
                                         "/window/title Mine",
                                         "/window/rendering/fps/visible 1",
                                         ":pump"};
    auto dump = [](std::string const& out, int which) {
        std::vector<std::string> found;
        int marks = 0;
        for (std::string const& line : lines(out))
        {
            if (line.rfind("post vorta5.zorvoverb: ", 0) == 0 && line.find("version") != std::string::npos)
                ++marks;
            else if (marks == 2 * which + 1 && line.rfind("outlet 1: ", 0) == 0)
                found.push_back(line);
        }
        return found;
    };
    std::vector<std::string> const marked{"/post/version", "/dump", "/post/version"};
    std::vector<std::string> saving = scene;
    saving.insert(saving.end(), marked.begin(), marked.end());
    for (char const* form : {"txt", "osc", "coll"})
        saving.push_back("/preset/export " + path(std::string("state.") + form));
    saving.insert(saving.end(), {":pump", ":getvalueof", ":save", ":reopen", ":pump"});
    saving.insert(saving.end(), marked.begin(), marked.end());
    saving.insert(saving.end(), {":setvalueof", ":pump"});
    saving.insert(saving.end(), marked.begin(), marked.end());
    Result const saved = editor(saving, {"@embed", "1"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::vector<std::string> const state = dump(saved.out, 0);
    ASSERT_FALSE(state.empty()) << saved.out;
    EXPECT_GE(find(state, "outlet 1: /window/rendering/engine \"Software Renderer\""), 0) << saved.out;
    EXPECT_EQ(dump(saved.out, 1), state) << "the patcher's dictionary, reopened";
    EXPECT_EQ(dump(saved.out, 2), state) << "pattr's value, in the reopened box";
    for (char const* form : {"txt", "osc", "coll"})
    {
        std::vector<std::string> loading{"/preset/load " + path(std::string("state.") + form), ":pump"};
        loading.insert(loading.end(), marked.begin(), marked.end());
        Result const loaded = editor(loading);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(dump(loaded.out, 0), state) << form;
        EXPECT_TRUE(starting(loaded.out, "error").empty()) << loaded.out;
    }
}

// The window's size and place through every form of the state, at 100 % and at 133 % (where the
// display scale rounds a place: a load into a new box brought the window back 1.33 times smaller,
// and each reopening or pattr round trip moved it up and left): three round trips of each form,
// the window open when the state is taken or closed and opened after it comes back.
TEST_F(EditorTest, TheWindowKeepsItsSizeAndPlaceThroughEveryFormAtAnyScale)
{
    for (char const* scale : {"100", "133"})
    {
        SCOPED_TRACE(std::string("scale ") + scale);
        std::string const bounds = "outlet 1: /window/bounds 241 263 601 451";
        std::vector<std::string> const setup{":pump", std::string("/window/scale ") + scale,
                                             "/window/bounds 241 263 601 451", ":dblclick", ":pump"};
        auto boundsOf = [](std::string const& out) { return starting(out, "outlet 1: /window/bounds "); };
        // The three preset files, each loaded into a new box of a new host, which exports it again.
        for (char const* form : {"txt", "osc", "coll"})
            for (bool const open : {true, false})
            {
                SCOPED_TRACE(std::string(form) + (open ? ", saved open" : ", saved closed"));
                std::string const name = std::string("window-") + scale + (open ? "-open." : "-closed.") + form;
                std::vector<std::string> first = setup;
                if (!open)
                    first.push_back("/window/close");
                first.insert(first.end(), {"/preset/export " + path("0" + name), ":pump"});
                Result r = editor(first);
                ASSERT_EQ(r.status, 0) << r.err;
                for (int turn = 1; turn <= 3; ++turn)
                {
                    std::vector<std::string> again{"/preset/load " + path(std::to_string(turn - 1) + name), ":pump",
                                                   ":dblclick", ":pump", "/dump"};
                    if (!open)
                        again.push_back("/window/close");
                    again.insert(again.end(), {"/preset/export " + path(std::to_string(turn) + name), ":pump"});
                    r = editor(again);
                    ASSERT_EQ(r.status, 0) << r.err;
                    EXPECT_EQ(boundsOf(r.out), std::vector<std::string>{bounds}) << "turn " << turn << "\n" << r.out;
                    EXPECT_TRUE(contains(r.out, std::string("outlet 1: /window/scale ") + scale + "\n")) << r.out;
                }
            }
        // The patcher's dictionary and pattr's value, three times each in one host.
        std::vector<std::string> script = setup;
        for (int turn = 0; turn < 3; ++turn)
            script.insert(script.end(), {":save", ":reopen", ":pump", ":dblclick", ":pump", "/dump"});
        for (int turn = 0; turn < 3; ++turn)
            script.insert(script.end(), {":getvalueof", ":setvalueof", ":pump", "/dump"});
        Result const r = editor(script, {"@embed", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(boundsOf(r.out), std::vector<std::string>(6, bounds)) << r.out;
    }
}

// Every address the editor's page names in its text (in double quotes, outside its command
// blocks and tables) is one the editor takes: sent with the arguments the page gives, or with
// values of the address's kind, it is never an "unknown address"; those it gives no arguments
// that it names as taken are taken without an error line. The page's own list of the
// reverberator's addresses that the editor refuses (an example block, measured by the page check)
// is the only place an address may stand that the editor does not take.
TEST_F(EditorTest, ThePageNamesTheAddressesTheEditorTakes)
{
    std::ifstream page(std::string(ZORVO_SOURCE_DIR) + "/docs/vorta5.zorvoverb.md");
    ASSERT_TRUE(page.good());
    std::vector<std::string> quoted;
    std::vector<std::string> refused; // the measured list: "ADDRESS: reason" lines of a block
    std::vector<std::string> tabled;  // the reference tables' addresses
    bool block = false;
    for (std::string line; std::getline(page, line);)
    {
        if (line.rfind("```", 0) == 0)
        {
            block = !block;
            continue;
        }
        if (block)
        {
            if (line.rfind("/", 0) == 0 && line.find(": ") != std::string::npos)
                refused.push_back(line.substr(0, line.find(": ")));
            continue;
        }
        if (line.rfind("| `/", 0) == 0)
        {
            tabled.push_back(line.substr(3, line.find('`', 3) - 3));
            continue;
        }
        for (size_t open = line.find("\"/"); open != std::string::npos; open = line.find("\"/", open + 1))
        {
            size_t const close = line.find('"', open + 1);
            if (close == std::string::npos)
                break;
            quoted.push_back(line.substr(open + 1, close - open - 1));
            open = close;
        }
    }
    ASSERT_GT(quoted.size(), 30u);
    ASSERT_GT(refused.size(), 10u);
    // Files the page names (not addresses), and values of the kind an address takes for those
    // it names alone.
    auto isFile = [](std::string const& text) { return text.rfind("/dev/", 0) == 0; };
    {
        // A picture of one pixel (PNG).
        unsigned char const png[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
            0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
            0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        std::ofstream(path("picture.png"), std::ios::binary).write(reinterpret_cast<char const*>(png), sizeof png);
    }
    std::string const sound = writeWav("sound.wav", 1, std::vector<float>(64, 0.25f), 44100.0);
    std::map<std::string, std::string> const values{
        {"/direct/filter/params", "0 0 0 0 250 4000"},
        {"/direct/filter/G0", "1"},
        {"/direct/filter/fh", "5000"},
        {"/direct/filter/mode", "phase"},
        {"/direct/filter/mute", "1"},
        {"/direct/filter/bypass", "0"},
        {"/direct/filter/curve/1/load", sound},
        {"/viewer/backgroundimage/file", path("picture.png")},
        {"/viewer/layout", "single"},
        {"/direct/filter/marker/1/freq", "1000"},
        {"/window/bounds", "40 50 700 450"},
        {"/window/scale", "100"},
        {"/window/rendering/engine", "\"Software Renderer\""},
        {"/keymapping/export", path("keys.xml")},
        {"/keymapping/load", path("keys.xml")},
        {"/preset/export", path("state.txt")},
        {"/preset/load", path("state.txt")},
    };
    std::vector<std::pair<std::string, bool>> sent; // the message, and whether no error may follow
    std::vector<std::string> families;
    for (std::string const& text : quoted)
    {
        for (size_t from = 0; from < text.size();)
        {
            size_t const comma = text.find(", ", from);
            std::string message = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            from = comma == std::string::npos ? text.size() : comma + 2;
            if (isFile(message))
                continue;
            for (auto const& [placeholder, value] : {std::pair<std::string, std::string>{"<stage>", "direct"},
                                                     std::pair<std::string, std::string>{"/N/", "/1/"}})
                if (size_t const at = message.find(placeholder); at != std::string::npos)
                    message.replace(at, placeholder.size(), value);
            std::string const address = message.substr(0, message.find(' '));
            if (address.size() > 3 && address.compare(address.size() - 3, 3, "...") == 0)
                families.push_back(address.substr(0, address.size() - 3));
            else if (std::find(refused.begin(), refused.end(), address) == refused.end())
            {
                // Named as refused: measured so by the page check. Otherwise sent.
                bool const alone = message == address;
                if (alone && values.count(address) != 0)
                    message += " " + values.at(address);
                sent.emplace_back(message, alone);
            }
        }
    }
    // A family of addresses ("/spread/...") holds one the page or the objects name.
    for (std::string const& prefix : families)
    {
        auto begins = [&prefix](std::string const& a) { return a.rfind(prefix, 0) == 0; };
        bool const named = std::any_of(tabled.begin(), tabled.end(), begins) ||
                           std::any_of(refused.begin(), refused.end(), begins) ||
                           std::any_of(sent.begin(), sent.end(), [&](auto const& m) { return begins(m.first); });
        EXPECT_TRUE(named) << prefix << "...";
    }
    // The writers first, so that the readers find their files; a marker after each message
    // closes its part of the console.
    std::stable_partition(sent.begin(), sent.end(), [](auto const& m) {
        std::string const address = m.first.substr(0, m.first.find(' '));
        return address.size() > 7 && address.compare(address.size() - 7, 7, "/export") == 0;
    });
    std::vector<std::string> script{":pump", "/direct/filter/marker/number 1"};
    for (auto const& m : sent)
        script.insert(script.end(), {m.first, ":pump"});
    Result const r = editor(script);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const errors = starting(r.out, "error ");
    for (auto const& [message, alone] : sent)
    {
        SCOPED_TRACE(message);
        // The refusal line quotes the message: the address, then its arguments (words quoted).
        size_t const space = message.find(' ');
        std::string const address = message.substr(0, space);
        std::string const processing = "processing \"" + address;
        std::string const first = space == std::string::npos ? std::string() : message.substr(space + 1);
        std::string const word = first.substr(0, first.find(' '));
        for (std::string const& line : errors)
        {
            size_t const at = line.find(processing);
            if (at == std::string::npos)
                continue;
            std::string const rest = line.substr(at + processing.size());
            if (rest.rfind(" ", 0) != 0 && rest.rfind("\"", 0) != 0)
                continue; // a longer address
            EXPECT_EQ(line.find("Reason: unknown address"), std::string::npos) << line;
            bool const same = word.empty() ? rest.rfind("\"", 0) == 0
                                           : rest.rfind(" " + word, 0) == 0 || rest.rfind(" \"" + word, 0) == 0;
            if (same)
            {
                EXPECT_FALSE(alone) << line; // named alone: taken as the page says
            }
        }
    }
}

TEST_F(EditorTest, InitwithRunsInOrderAndTextThatDoesNotParseIsRefused)
{
    Result const r = editor({":pump"}, {"@initwith", "\"/reverb/tr0 2.5, /reverb/gain -3, /reverb/nothing 1\""});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const all = lines(r.out);
    long const time = find(all, "outlet 0: /reverb/tr0 2.5");
    long const gain = find(all, "outlet 0: /reverb/gain -3.");
    EXPECT_GE(time, 0) << r.out;
    EXPECT_GT(gain, time) << r.out;
    // The bad message is posted; creation goes on and the bang follows.
    EXPECT_EQ(starting(r.out, "error").size(), 1u) << r.out;
    EXPECT_GT(find(all, "outlet 0: /direct/filter/params 0 0 0 0 250 4000"), gain);

    // An address pattern that does not parse: one error, no object.
    Result const refused = editor({}, {"@initwith", "\"/reverb/tr0 2.5, /re[verb 1\""});
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_EQ(starting(refused.out, "error"), std::vector<std::string>{"error vorta5.zorvoverb: OSC format error: missing ']' "});
    EXPECT_TRUE(starting(refused.out, "outlet").empty()) << refused.out;
}

TEST_F(EditorTest, BadInputIsPostedAndTheObjectKeepsWorking)
{
    std::vector<std::string> const bad{"reverb/tr0 2", "/reverb/tr0 nan", "/reverb/tr0 1e999", "/reverb/tr0 \"x\"",
                                       "/viewer/layout sideways", "/window/bounds nan 0 100 100",
                                       "/viewer/source/1/aed nan 0 1", "/direct/filter/curve/number 100000",
                                       "/direct/filter/freq/min inf", "/early/filter/params 1 2 3 4 5 6 7 8", "FullPacket 3",
                                       "FullPacket 100000000000 0", ":snapshot nowhere.png Mixer"};
    // Clamped without an error: the time structure's limits, the room size, the window's scale.
    std::vector<std::string> script{"/viewer/source/number 2", "/early/min -1e30", "/early/max 1e30",
                                    "/reverb/roomsize -5", "/window/scale 1e30", "/source/2/xyz 1e30 0 0"};
    script.insert(script.end(), bad.begin(), bad.end());
    // Bytes that are no OSC packet, and a bundle header cut short.
    {
        std::ofstream(path("garbage.osc"), std::ios::binary) << "not an OSC packet at all";
        std::ofstream(path("cut.osc"), std::ios::binary) << std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x40/a", 22);
    }
    script.push_back(":packet " + path("garbage.osc"));
    script.push_back(":packet " + path("cut.osc"));
    script.push_back("/reverb/tr0 2.5");
    script.push_back("/viewer/layout leftright");
    script.push_back("/dump");
    Result const r = editor(script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(starting(r.out, "error").size(), bad.size() + 2) << r.out;
    EXPECT_TRUE(starting(r.out, "bug").empty()) << r.out;
    EXPECT_TRUE(contains(r.out, "error vorta5.zorvoverb: malformed OSC address (missing initial '/') : reverb/tr0 2"));
    EXPECT_TRUE(contains(r.out, "outlet 0: /early/min 1.\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 0: /reverb/roomsize 10.\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 0: /reverb/tr0 2.5\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /viewer/layout \"leftright\"\n") ||
                contains(r.out, "outlet 1: /viewer/layout leftright\n"))
        << r.out;
    for (std::string const& line : starting(r.out, "outlet"))
        for (char const* word : {" nan", " -nan", " inf", " -inf"})
            EXPECT_EQ((line + " ").find(std::string(word) + " "), std::string::npos) << line;
    EXPECT_EQ(starting(r.out, "outlet 1: ").back().rfind("outlet 1: /window/", 0), 0u);
}

// Bad input, one row a case: each refusal is one line that names its fault, and the state the
// object keeps afterwards is whole (a display with a marker, a reset after an inverted early range).
TEST_F(EditorTest, BadInputTableNamesEachFault)
{
    std::ofstream(path("foreign.xml")) << "<PRESET/>";
    // An A-law WAV file (format tag 6): 8 samples of 8 bits, which no reader decodes.
    {
        std::string const fmt("\x06\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00", 16);
        std::ofstream alaw(path("alaw.wav"), std::ios::binary);
        alaw << "RIFF" << std::string("\x2c\x00\x00\x00", 4) << "WAVEfmt " << std::string("\x10\x00\x00\x00", 4)
             << fmt << "data" << std::string("\x08\x00\x00\x00", 4) << std::string(8, '\xd5');
    }
    std::string const refused = "error vorta5.zorvoverb: error occurred when processing ";
    struct Case
    {
        std::vector<std::string> script;
        std::vector<std::string> console; // these lines, in this order
    };
    std::vector<Case> const cases{
        // The viewer's messages are refused for the viewer's shapes; a quaternion without length
        // names no orientation (one of length 2 is normalised).
        {{"/reverb/tr0 1e999", "/nothing 1", "/reverb/air maybe", "/reverb/tr0 x", "/early/min",
          "/listener/orientation nan 0 0 1", "/listener/orientation 0 0 0 0", "/listener/orientation 0 0 1.2 1.6",
          "/dump"},
         {refused + "\"/reverb/tr0 inf\". Reason: not a finite number: inf ",
          refused + "\"/nothing 1\". Reason: unknown address ",
          refused + "\"/reverb/air \"maybe\"\". Reason: not a boolean (true, false, 1 or 0): \"maybe\" (expects "
                    "[boolean]) ",
          refused + "\"/reverb/tr0 \"x\"\". Reason: not a number: \"x\" (expects [number]) ",
          refused + "\"/early/min\". Reason: wrong number of arguments (0 given), expects [number] ",
          refused + "\"/listener/orientation \"nan\" 0 0 1\". Reason: not a number: \"nan\" (expects [quaternion]) ",
          refused + "\"/listener/orientation 0 0 0 0\". Reason: a quaternion shorter than 0.0001 names no "
                    "orientation ",
          "outlet 1: /viewer/listener/orientation 0 0 0.6 0.8"}},
        // Booleans as the state's text writes them; the toggles leave the outlet as Max atoms.
        {{"/reverb/air FALSE", "/reverb/infinite true"}, {"outlet 0: /reverb/air 0", "outlet 0: /reverb/infinite 1"}},
        {{"/keymapping/load " + path("none.xml"), "/keymapping/load " + path("foreign.xml")},
         {refused + "\"/keymapping/load \"" + path("none.xml") + "\"\". Reason: cannot read \"" + path("none.xml") +
              "\": no such file ",
          refused + "\"/keymapping/load \"" + path("foreign.xml") + "\"\". Reason: error loading \"" +
              path("foreign.xml") + "\" file: \"" + path("foreign.xml") +
              "\" is not a key-mapping file (no KEYMAPPINGS element) "}},
        // A sound file whose samples cannot be read loads nothing, and says why.
        {{"/direct/filter/curve/1/load " + path("alaw.wav")},
         {refused + "\"/direct/filter/curve/1/load \"" + path("alaw.wav") + "\"\". Reason: File \"" + path("alaw.wav") +
          "\" holds no samples that can be read: it holds none, or A-law, mu-law or compressed ones, which are not "
          "read (an audio file of integer (PCM) or floating-point samples is needed) "}},
        {{"/preset/export " + path("no/such/editor.coll")},
         {"error vorta5.zorvoverb: \"" + path("no/such/editor.coll") +
          "\" cannot be written: No such file or directory (the folder \"" + path("no/such") + "\" does not exist) "}},
        // A display with a marker: the whole state leaves the outlet.
        {{"/direct/filter/marker/number 1", "/direct/filter/marker/1/freq 1000", "/dump"},
         {"outlet 1: /direct/filter/marker/number 1", "outlet 1: /direct/filter/marker/1/freq 1000",
          "outlet 1: /cluster/filter/marker/number 0"}},
        // Reset after an inverted early range: every control at its default.
        {{"/early/min 3", "/early/max 5", "/reverb/reset", "/dump"},
         {"outlet 0: /early/min 5.", "outlet 1: /early/min 22.2", "outlet 1: /early/max 39.7"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.script));
        Result const r = editor(c.script);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(starting(r.out, "bug").empty()) << r.out;
        EXPECT_FALSE(contains(r.out, "cannot be encoded")) << r.out;
        // A refusal the console shows leaves no library trace on standard error.
        EXPECT_FALSE(contains(r.err, "Exception occurred")) << r.err;
        size_t from = 0;
        for (std::string const& line : c.console)
        {
            size_t const at = r.out.find(line + "\n", from);
            ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
            from = at + line.size();
        }
    }
    EXPECT_FALSE(fs::exists(path("no")));
}

// A refused key-mapping export or load is one error line, the message's report, naming the file
// and why (the "error saving" and "error loading" texts lead it); in every place the
// writers are tested against (WriterFaultCases.h) and for the loads a user gets wrong. A name at
// which a device, a fifo or a folder stands is refused as such before ".xml" is put on it, as
// every other reader and writer refuses it.
TEST_F(EditorTest, KeyMappingRefusalsPostOneLineEach)
{
    maxhosttest::WriterFaults const exports(dir_ / "exports", "keys.xml", {}, false, /*makesFolders=*/true);
    std::ofstream(path("foreign.xml")) << "<PRESET/>";
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_directory(path("folder"));
    fs::create_directory(path("both"));
    fs::create_symlink(path("loop"), path("loop"));
    std::ofstream(path("both.xml")) << "<KEYMAPPINGS/>";
    struct Load
    {
        std::string name;
        std::string reason; // after "Reason: "
    };
    std::string const foreign = "\"" + path("foreign.xml") + "\"";
    std::vector<Load> const loads{
        {"/dev/zero", "\"/dev/zero\" is a character device, not a file"},
        {path("fifo"), "\"" + path("fifo") + "\" is a named pipe (fifo), not a file"},
        {path("folder"), "\"" + path("folder") + "\" is a folder, not a file"},
        {path("both"), "\"" + path("both") + "\" is a folder, not a file"},
        {path("loop"), "\"" + path("loop") + "\" cannot be opened: Too many levels of symbolic links"},
        {path("missing"), "cannot read \"" + path("missing.xml") + "\": no such file"},
        {path("foreign.xml"),
         "error loading " + foreign + " file: " + foreign + " is not a key-mapping file (no KEYMAPPINGS element)"},
    };
    std::vector<std::string> script;
    for (maxhosttest::WriterFaultCase const& c : exports.cases)
        script.push_back("/keymapping/export " + c.path);
    for (Load const& load : loads)
        script.push_back("/keymapping/load " + load.name);
    Result const r = editor(script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(starting(r.out, "bug").empty()) << r.out;
    auto errorsNaming = [&r](std::string const& quoted) {
        std::vector<std::string> found;
        for (std::string const& line : starting(r.out, "error "))
            if (line.find(quoted) != std::string::npos)
                found.push_back(line);
        return found;
    };
    std::string const refused = "error vorta5.zorvoverb: error occurred when processing ";
    for (maxhosttest::WriterFaultCase const& c : exports.cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<std::string> const errors = errorsNaming("/keymapping/export \"" + c.path + "\"\"");
        if (c.fault.empty())
        {
            EXPECT_TRUE(errors.empty()) << r.out;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << r.out;
        EXPECT_EQ(errors[0].rfind(refused + "\"/keymapping/export \"" + c.path + "\"\". Reason: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
    }
    exports.check(r.out, [](std::string const& bytes) { return bytes.find("</KEYMAPPINGS>") != std::string::npos; });
    for (Load const& load : loads)
    {
        SCOPED_TRACE(load.name);
        std::vector<std::string> const errors = errorsNaming("/keymapping/load \"" + load.name + "\"\"");
        EXPECT_EQ(errors, (std::vector<std::string>{refused + "\"/keymapping/load \"" + load.name +
                                                    "\"\". Reason: " + load.reason + " "}))
            << r.out;
    }
    // Nothing else is posted: one line for each refused place and each refused load.
    long const refusedExports = std::count_if(exports.cases.begin(), exports.cases.end(),
                                              [](maxhosttest::WriterFaultCase const& c) { return !c.fault.empty(); });
    EXPECT_EQ(long(starting(r.out, "error ").size()), refusedExports + long(loads.size())) << r.out;
    EXPECT_FALSE(fs::exists("/dev/zero.xml"));
    EXPECT_FALSE(fs::exists(path("fifo.xml")));
}

// Every address the object dumps or documents (the stage filters and their displays, the time structure, the
// viewer with two sources and two speakers, positions, the windows), each sent a table of bad values. A value
// of the wrong kind or count gets one error (free texts take any single word); huge and negative
// numbers are refused or clamped. Nothing non-finite leaves, and the object keeps working.
TEST_F(EditorTest, EveryDocumentedAddressRefusesOrClampsBadValues)
{
    Result const first = editor({"/viewer/source/number 2", "/viewer/speaker/number 2", "/dump", "/post/doc"});
    ASSERT_EQ(first.status, 0) << first.err;
    std::vector<std::string> addresses;
    for (std::string const& line : starting(first.out, "outlet 1: "))
    {
        std::string const address = line.substr(10, line.find(' ', 10) - 10);
        if (find(addresses, address) < 0)
            addresses.push_back(address);
    }
    // The documented addresses that take arguments (the positions, the time structure's extras, the
    // windows), the index set to 2; presets are left out (they open files).
    std::string const docPrefix = "post vorta5.zorvoverb: ";
    for (std::string const& line : starting(first.out, docPrefix))
    {
        size_t const end = line.find(' ', docPrefix.size());
        if (end == std::string::npos || line.compare(end, 2, " [") != 0)
            continue;
        std::string address = line.substr(docPrefix.size(), end - docPrefix.size());
        if (size_t const index = address.find("[index]"); index != std::string::npos)
            address.replace(index, 7, "2");
        if (address.rfind("/preset/", 0) != 0 && find(addresses, address) < 0)
            addresses.push_back(address);
    }
    ASSERT_GT(addresses.size(), 300u);
    EXPECT_GE(find(addresses, "/source/2/azimelev"), 0);
    auto const isFreeText = [](std::string const& address)
    {
        auto const endsWith = [&address](std::string const& end)
        { return address.size() >= end.size() && address.compare(address.size() - end.size(), end.size(), end) == 0; };
        return endsWith("/title/text") || endsWith("/label") || address == "/window/title";
    };

    struct BadValue
    {
        char const* value;
        bool alwaysRefused; // else refused or clamped
        bool textTakesIt;
    };
    std::vector<BadValue> const values{{"nan", true, true},
                                       {"-inf", true, true},
                                       {"inf", true, true},
                                       {"oops", true, true},
                                       {"", true, false},
                                       {"1 2 3 4 5 6 7 8 9", true, false},
                                       {"1e30", false, false},
                                       {"-1e30", false, false},
                                       {"-1", false, false}};
    // Each message is followed by a marker line, so the errors can be told apart per message.
    std::vector<std::string> script{"/viewer/source/number 2", "/viewer/speaker/number 2"};
    for (BadValue const& bad : values)
        for (std::string const& address : addresses)
        {
            script.push_back(*bad.value ? address + " " + bad.value : address);
            script.push_back(":assist in 0");
        }
    script.push_back("/reverb/tr0 2.5");
    script.push_back("/dump");
    Result const r = editor(script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(starting(r.out, "bug").empty()) << r.out;

    size_t sent = 0;
    bool posted = false;
    std::vector<std::string> unrefused;
    for (std::string const& line : lines(r.out))
    {
        if (line.rfind("error", 0) == 0)
            posted = true;
        if (line.rfind("assist in 0: ", 0) != 0)
            continue;
        ASSERT_LT(sent, values.size() * addresses.size());
        BadValue const& bad = values[sent / addresses.size()];
        std::string const& address = addresses[sent % addresses.size()];
        // Speaker lists take any number of positions.
        bool const listTakesIt = bad.value == std::string("1 2 3 4 5 6 7 8 9") && address.rfind("/speakers/", 0) == 0;
        bool const mayPass = !bad.alwaysRefused || (bad.textTakesIt && isFreeText(address)) || listTakesIt;
        if (!posted && !mayPass)
            unrefused.push_back(address + " " + bad.value);
        posted = false;
        ++sent;
    }
    EXPECT_EQ(sent, values.size() * addresses.size());
    EXPECT_EQ(unrefused, std::vector<std::string>{});

    for (std::string const& line : starting(r.out, "outlet"))
        for (char const* word : {" nan", " -nan", " inf", " -inf"})
            EXPECT_EQ((line + " ").find(std::string(word) + " "), std::string::npos) << line;
    std::vector<std::string> const all = lines(r.out);
    long const lastMarker = long(all.size()) - 1 - (std::find(all.rbegin(), all.rend(), "assist in 0: inlet") - all.rbegin());
    EXPECT_GE(find(all, "outlet 0: /reverb/tr0 2.5", lastMarker), 0) << r.out;
    std::vector<std::string> const dump = starting(r.out, "outlet 1: ");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front().rfind("outlet 1: /direct/filter/", 0), 0u) << dump.front();
    EXPECT_EQ(dump.back().rfind("outlet 1: /window/", 0), 0u) << dump.back();
}

TEST_F(EditorTest, ReferencePagesGoIntoHome)
{
    Result const r = editor({"/exportref"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("vorta5.zorvoverb.maxref.xml"))) << r.out;
    std::string const page = slurp(path("vorta5.zorvoverb.maxref.xml"));
    EXPECT_TRUE(contains(page, "embed")) << page.substr(0, 400);
    EXPECT_TRUE(contains(page, "/direct/filter/params"));
}

TEST_F(EditorTest, WithoutADisplayTheObjectIsNotCreated)
{
    DisplayUnsetForEditor const noDisplay;
    Result const r = editor({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(starting(r.out, "error"), std::vector<std::string>{"error vorta5.zorvoverb: no display: windows cannot be opened "});
}

TEST_F(EditorTest, SnapshotsOfThePagesAndTheHelpWindow)
{
    fs::path const folder = fs::path(ZORVO_BINARY_DIR) / "snapshots" / "editor";
    fs::create_directories(folder);
    struct Page
    {
        char const* part;
        char const* file;
    };
    std::vector<Page> const pages{{"Filters", "filters.png"}, {"Viewer", "viewer.png"}, {"Delays", "delays.png"},
                                  {"help", "help.png"}};
    std::vector<std::string> script{"/viewer/source/number 3", "/viewer/source/1/aed 30 0 2",
                                    "/viewer/source/2/xyz -1 2 0", "/viewer/speaker/number 8",
                                    "/viewer/speakers/aed 0 0 2 45 0 2 90 0 2 135 0 2 180 0 2 -135 0 2 -90 0 2 -45 0 2",
                                    "/direct/filter/params -6 3 0 -3 250 4000", "/reverb/tr0 2.5"};
    for (Page const& page : pages)
    {
        fs::remove(folder / page.file);
        script.push_back(":snapshot " + (folder / page.file).string() + " " + page.part);
    }
    Result const r = editor(script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(starting(r.out, "error").empty()) << r.out;
    for (Page const& page : pages)
    {
        std::string const bytes = slurp((folder / page.file).string());
        ASSERT_GT(bytes.size(), 1000u) << page.file;
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
    }
    // The pages are painted at the editor's size, 800 x 500 (big-endian width and height).
    std::string const header = slurp((folder / "filters.png").string()).substr(16, 8);
    EXPECT_EQ(header, std::string("\0\0\x03\x20\0\0\x01\xf4", 8));
}

} // namespace
} // namespace zorvoverbeditortest
