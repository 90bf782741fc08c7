// zorvoverb~.control's messages through maxhost: the filter grammar (values read back from the
// filter attributes once the main thread has run), the keyword forms and the refused lists.
#include "ZorvoVerbControlHost.h"

namespace controltest {
namespace {

class ControlMessages : public ControlHostTest {};

// The forms the filter and "reverb" messages take, as their refusals say them.
const std::string kFilterForms =
    "6 numbers, hlshelf or params and 6, gains and 4, freqs and 2, or G0, g0, Gl, gl, Gm, gm, Gh, gh, fl or fh and 1 "
    "expected";
const std::string kReverbForms =
    "start, gain, tr0, trl, trm, trh, fl, fh, air, airfreq, modaldensity or infinite and a number expected";

TEST_F(ControlMessages, FilterGrammarWritesTheNamedValuesClamped) {
    struct Case {
        const char* message;
        const char* attribute;
        const char* expected;  // the attribute's answer on the dump outlet
    } const cases[] = {
        {"direct g0 0.5", "direct", "outlet 1: direct -3.0103001594543457 0. 0. 0. 250. 4000."},
        {"direct g0 0", "direct", "outlet 1: direct -60. 0. 0. 0. 250. 4000."},
        {"direct gains 1 2 3 4", "direct", "outlet 1: direct 1. 2. 3. 4. 250. 4000."},
        {"direct fl 5", "direct", "outlet 1: direct 0. 0. 0. 0. 20. 4000."},
        {"direct G0 20", "direct", "outlet 1: direct 10. 0. 0. 0. 250. 4000."},
        {"room freqs 100 30000", "room", "outlet 1: room 0. 0. 0. 0. 100. 20000."},
        {"early 0 0 0 0 250 4000", "early", "outlet 1: early 0. 0. 0. 0. 250. 4000."},
        {"early hlshelf -3 0 0 0 250 4000", "early", "outlet 1: early -3. 0. 0. 0. 250. 4000."},
        {"cluster params -3 40 -40 1 300 5000", "cluster", "outlet 1: cluster -3. 30. -30. 1. 300. 5000."},
    };
    for (const Case& c : cases) {
        Result r = control({c.message, ":pump", std::string("get") + c.attribute});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(linesStarting(r.out, "outlet 1: "), std::vector<std::string>{c.expected}) << c.message << "\n" << r.out;
        EXPECT_FALSE(contains(r.out, "invalid message")) << c.message << "\n" << r.out;
    }
}

TEST_F(ControlMessages, RefusedListsPostTheirTextAndChangeNothing) {
    struct Case {
        const char* message;
        std::string error;
    } const cases[] = {
        {"direct gains 1 2 3 4 5 6", "invalid message : direct gains 1 2 3 4 5 6 (" + kFilterForms + ")\n"},
        {"direct bogus 1", "invalid message : direct bogus 1 (" + kFilterForms + ")\n"},
        {"direct 1 2", "invalid message : direct 1 2 (" + kFilterForms + ")\n"},
        {"room", "invalid message : room (" + kFilterForms + ")\n"},
        {"early start",
         "invalid message : early start (start, end, distr, width or shape and a number, or a filter setting expected)\n"},
        {"cluster foo 2", "invalid message : cluster foo 2 (start, end or distr and a number, or a filter setting expected)\n"},
        {"reverb tr0", "invalid message : reverb tr0 (" + kReverbForms + ")\n"},
        {"reverb nothing 2", "invalid message : reverb nothing 2 (" + kReverbForms + ")\n"},
        {"roomsize foo", "invalid message : roomsize foo (foo is not a number)\n"},
        {"roomsize", "invalid message : roomsize (the room volume in m^3 expected)\n"},
        {"reverb air 1.", "invalid message : roomairabsorption 1. (0 or 1 expected)\n"},
        {"tr0 nan", "invalid message : tr0 nan (nan is not a number)\n"},  // a word, not a number
        {"tr0 1 2", "invalid message : tr0 1 2 (one number expected)\n"},
    };
    for (const Case& c : cases) {
        Result r = control({c.message, ":pump", "getdirect", "getroom"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, c.error)) << c.message << "\n" << r.out;
        EXPECT_EQ(linesStarting(r.out, "outlet 1: "),
                  (std::vector<std::string>{"outlet 1: direct 0. 0. 0. 0. 250. 4000.",
                                            "outlet 1: room 0. 0. 0. 0. 250. 4000."}))
            << c.message << "\n" << r.out;
    }
    // Accepted forms post nothing.
    Result ok = control({"roomsize 100.", "roomsize 500", "reverb tr0 2.5", "early start 30", "reverb air 1", ":pump"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_FALSE(contains(ok.out, "invalid message")) << ok.out;
}

TEST_F(ControlMessages, FilterAttributesGoThroughTheGrammarOnTheMainThread) {
    // Six values set the filter; three leave the working filter as it was.
    Result six = control({":pump", "getroom"}, {"@room", "-1", "-2", "-3", "-4", "100", "5000"});
    ASSERT_EQ(six.status, 0) << six.err;
    EXPECT_EQ(linesStarting(six.out, "outlet 1: "),
              std::vector<std::string>{"outlet 1: room -1. -2. -3. -4. 100. 5000."})
        << six.out;
    Result three = control({":pump", "getdirect"}, {"@direct", "1", "2", "3"});
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(linesStarting(three.out, "outlet 1: "),
              std::vector<std::string>{"outlet 1: direct 0. 0. 0. 0. 250. 4000."})
        << three.out;
}

TEST_F(ControlMessages, NonFiniteHugeAndWrongTypedValuesLeaveTheObjectWorking) {
    // "nan" and "inf" read as symbols, so those lists are refused; huge values meet the clamps.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--threaded"}}) {
        Result r = control({"direct G0 nan", "direct 1e308 foo", "room params 1e30 -1e30 1e30 -1e30 -1e30 1e30",
                            "early gains x 1 2 3",
                            "cluster start foo", "reverb tr0 nan", "reverb air foo", "tr0 inf", "gain -1e30",
                            "numsources nan", "windowtopleft nan 5", "windowtitle 3", "roomsize nan", ":pump",
                            "getdirect", "getroom", "getwindowtopleft", "getwindowtitle", "getnumsources"},
                           {}, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(linesStarting(r.out, "outlet 1: "),
                  (std::vector<std::string>{"outlet 1: direct 0. 0. 0. 0. 250. 4000.",
                                            "outlet 1: room 10. -30. 30. -30. 20. 20000.",
                                            "outlet 1: windowtopleft 0. 5.", "outlet 1: windowtitle ZorvoVerb",
                                            "outlet 1: numsources 6"}))
            << r.out;
        for (const char* error :
             {"invalid message : direct G0 nan (nan is not a number)\n", "invalid message : reverb tr0 nan (nan is not a number)\n",
              // a huge number in exponent form, not its 309 digits
              "invalid message : direct 1e+308 foo (1e+308 is out of range)\n",
              "invalid message : roomsize nan (nan is not a number)\n",
              "invalid message : early gains x 1 2 3 (x is not a number)\n",
              "invalid message : cluster start foo (foo is not a number)\n",
              "invalid message : reverb air foo (foo is not a number)\n"})
            EXPECT_TRUE(contains(r.out, error)) << error << "\n" << r.out;
    }
}

// Bad input as a user meets it, one row a case: the console says what was refused, in one line
// naming the fault; counts and values out of range are clipped (the counts by the attribute
// filters, without a word; values by the editor, which then sends what it holds); ints are taken
// where floats are expected; and the control goes on (a "reverb tr0" after each case is sent).
// The cases of one box run in one session, each ended by a query whose answer parts the output.
TEST_F(ControlMessages, BadInputIsRefusedInOneLineOrClampedAndTheControlGoesOn) {
    struct Case {
        std::vector<std::string> box;
        std::vector<std::string> lines;
        std::vector<std::string> errors;  // every error line, in order
        std::string sent;                 // a line expected out of an outlet; empty: none checked
    };
    const std::string error = "error zorvoverb~.control: ";
    const Case cases[] = {
        {{}, {"roomsize 500"}, {}, "outlet 0: early start 13.979999542236328"},
        {{}, {"roomsize 1e9"}, {}, "outlet 0: cluster end 300."},
        {{}, {"roomsize -5"}, {}, "outlet 0: reverb modaldensity 0.20000000298023224"},
        {{}, {"roomsize 500."}, {}, ""},
        {{}, {"roomsize foo"}, {error + "invalid message : roomsize foo (foo is not a number)"}, ""},
        {{}, {"roomsize"}, {error + "invalid message : roomsize (the room volume in m^3 expected)"}, ""},
        {{}, {"tr0 1e30"}, {}, "outlet 0: reverb tr0 30."},
        {{}, {"tr0 foo"}, {error + "invalid message : tr0 foo (foo is not a number)"}, ""},
        {{}, {"reverb tr0 foo"}, {error + "invalid message : reverb tr0 foo (foo is not a number)"}, ""},
        {{}, {"direct G0 nan"}, {error + "invalid message : direct G0 nan (nan is not a number)"}, ""},
        {{}, {"source 1 aed nan 0 1"},
         {error + "invalid message : source 1 aed nan 0 1 (error reading source coordinates: the azimuth nan is not a number)"}, ""},
        {{}, {"source 9 yaw 0"}, {error + "invalid message : source 9 yaw 0 (invalid source index 9)"}, ""},
        {{}, {"speaker 1 aed foo"}, {error + "invalid message : speaker 1 aed foo (invalid speaker message: aed takes 3 values)"}, ""},
        {{}, {"numsources 8"}, {error + "could not dynamically change number of sources"}, ""},
        {{"@numspeakers", "0"}, {}, {}, "outlet 1: numspeakers 1"},
        {{"@numsources", "100", "@numinternals", "20"}, {"getnuminternals"}, {}, "outlet 1: numinternals 16"},
    };
    std::vector<std::vector<const Case*>> sessions;
    for (const Case& c : cases) {
        if (sessions.empty() || sessions.back().front()->box != c.box) sessions.emplace_back();
        sessions.back().push_back(&c);
    }
    for (const auto& session : sessions) {
        std::vector<std::string> script = {":pump"};
        for (size_t k = 0; k < session.size(); ++k) {
            script.insert(script.end(), session[k]->lines.begin(), session[k]->lines.end());
            script.insert(script.end(), {":pump", "reverb tr0 " + std::to_string(k + 1), ":pump", "getnumspeakers"});
        }
        Result r = control(script, session.front()->box);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(linesStarting(r.out, "bug ").empty()) << r.out;
        std::vector<std::string> parts(1);  // each ends with the answer to its query
        for (const std::string& line : lines(r.out)) {
            parts.back() += line + "\n";
            if (line.rfind("outlet 1: numspeakers ", 0) == 0) parts.emplace_back();
        }
        ASSERT_EQ(parts.size(), session.size() + 1) << r.out;
        for (size_t k = 0; k < session.size(); ++k) {
            const Case& c = *session[k];
            SCOPED_TRACE(::testing::PrintToString(c.lines) + " " + ::testing::PrintToString(c.box));
            EXPECT_EQ(linesStarting(parts[k], "error "), c.errors) << parts[k];
            if (!c.sent.empty()) {
                EXPECT_TRUE(contains(parts[k], c.sent + "\n")) << parts[k];
            }
            EXPECT_TRUE(contains(parts[k], "outlet 0: reverb tr0 " + std::to_string(k + 1) + ".\n")) << parts[k];
        }
    }
}

// The control applies its changes on the main thread (and the editor reports them from JUCE's
// loop): "exportdict" and "dump" in one burst with them read the state that the messages before
// them left, each its own.
TEST_F(ControlMessages, ReadersInABurstHoldTheirOwnMoment) {
    Result r = control({"tr0 2.5", "exportdict " + path("a.json"), "tr0 3.5", "dump tr0",
                        "exportdict " + path("b.json"), "tr0 4.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(slurp(path("a.json")), "\"tr0\" : 2.500000")) << slurp(path("a.json"));
    EXPECT_TRUE(contains(slurp(path("b.json")), "\"tr0\" : 3.500000")) << slurp(path("b.json"));
    EXPECT_EQ(linesStarting(r.out, "outlet 1: tr0"), std::vector<std::string>{"outlet 1: tr0 3.5"}) << r.out;
}

TEST_F(ControlMessages, FreeingWithHandlersPendingReachesNothing) {
    // The script ends (and the box is freed) with parameter changes still queued for the main thread.
    Result r = control({"reverb tr0 2.5", "direct g0 0.5", "early start 30", "bang", "reset", "listener 1 2 0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "invalid message")) << r.out;
}

}  // namespace
}  // namespace controltest
