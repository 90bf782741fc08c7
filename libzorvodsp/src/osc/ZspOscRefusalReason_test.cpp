/*
 * Checks the reasons given for refused OSC messages. The first test runs a table of lines against
 * a small documentation and state and compares each reason with a literal text. The second builds
 * the console line by allocating, from ToString and RefusalReason, and expects the same text from
 * AppendRefusalLine with no allocation counted. It then repeats the call with a handler's own
 * reason and with a text of small capacity.
 */
#include "osc/ZspOscRefusalReason.h"

#include "memory/ZspAllocationCounter.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The text parser decides the kind of each argument: in the rows below `3` arrives as a number and
// `foo` as text, which is why "/load 3" is refused as not a string.
zsp::OscMessage RefusedMessage(char const* line) { return zsp::OscMessage::CreateFromText(zsp::String(line)); }

// Each refused message against a small vocabulary: the reason names the fault (an unknown
// address, the count, the argument that is not of its kind, a non-finite number) and what the
// address expects.
TEST(OscRefusalReason, NamesTheFault)
{
    zsp::OscDocumentation documentation;
    documentation.Add(zsp::OscAddressPattern("/source/[index]/aed"), zsp::String("[number][number][number]"),
                      zsp::String("position"), zsp::String());
    // The dots let the last group repeat, so six arguments pass the count and the sixth, `bar`, is
    // reported by its kind; no arguments at all is still a wrong count.
    documentation.Add(zsp::OscAddressPattern("/speakers/aed"), zsp::String("[number][number][number]..."),
                      zsp::String("layout"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/reverb/air"), zsp::String("[boolean]"), zsp::String("air"),
                      zsp::String());
    documentation.Add(zsp::OscAddressPattern("/order"), zsp::String("[int]"), zsp::String("order"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/load"), zsp::String("[string]"), zsp::String("file"), zsp::String());
    // An empty type text is a shape of its own, one without arguments, so a single argument is a
    // wrong count.
    documentation.Add(zsp::OscAddressPattern("/clear"), zsp::String(), zsp::String("clear"), zsp::String());
    // No documentation entry covers `/early/min`; the `[number]` it expects is derived from the
    // argument 30 held here.
    zsp::OscBundle state(RefusedMessage("/early/min 30"));

    struct Row
    {
        char const* message;
        char const* reason;
    } const rows[] = {
        {"/nothing/here 1", "unknown address"},
        {"/source/1/aed", "wrong number of arguments (0 given), expects [number][number][number]"},
        {"/source/2/aed 1 2", "wrong number of arguments (2 given), expects [number][number][number]"},
        {"/source/1/aed 1 foo 3", "not a number: \"foo\" (expects [number][number][number])"},
        {"/source/*/aed 1 2 1e999", "not a finite number: inf"},
        {"/speakers/aed", "wrong number of arguments (0 given), expects [number][number][number]..."},
        {"/speakers/aed 0 0 1 30 0 bar", "not a number: \"bar\" (expects [number][number][number]...)"},
        {"/reverb/air maybe", "not a boolean (true, false, 1 or 0): \"maybe\" (expects [boolean])"},
        {"/order 2.5", "not an integer: 2.5 (expects [int])"},
        {"/load 3", "not a string: 3 (expects [string])"},
        {"/clear 1", "wrong number of arguments (1 given), expects no argument"},
        // Shape right, value still refused (a handler's own limit).
        {"/order 7", "value not accepted (expects [int])"},
        {"/source/9/aed 1 2 3", "index out of range or value not accepted (expects [number][number][number])"},
        // Undocumented, known from the state.
        {"/early/min foo", "not a number: \"foo\" (expects [number])"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(zsp::RefusalReason(RefusedMessage(row.message), documentation, state).GetStdString(),
                  std::string(row.reason))
            << row.message;
}

// The line written into a text made beforehand (as on the audio thread) is the one built by
// allocating: the message as OscMessage::ToString writes it, the reason as RefusalReason gives
// it. Writing allocates nothing; a text of small capacity is cut, not grown.
TEST(OscRefusalReason, LineWrittenInPlaceIsTheBuiltOne)
{
    zsp::OscDocumentation documentation;
    documentation.Add(zsp::OscAddressPattern("/source/[index]/aed"), zsp::String("[number][number][number]"),
                      zsp::String("position"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/reverb/air"), zsp::String("[boolean]"), zsp::String("air"),
                      zsp::String());
    documentation.Add(zsp::OscAddressPattern("/load"), zsp::String("[string]"), zsp::String("file"), zsp::String());
    zsp::OscBundle state(RefusedMessage("/early/min 30"));
    // Built before any counter starts, since reading the shapes allocates.
    zsp::OscRefusalShapes const shapes(documentation, state);

    std::vector<zsp::OscMessage> messages;
    // `/clear` is not documented in this test, so it covers an unknown address together with an
    // empty argument list.
    for (char const* line : {"/nothing/here 1 2.5 foo", "/source/1/aed 1 foo 3", "/source/*/aed 1 2 1e999",
                             "/reverb/air maybe", "/load 3", "/early/min foo", "/source/9/aed 1 2 3", "/clear"})
        messages.push_back(RefusedMessage(line));
    // Seven arguments against the three documented, so the reason is the wrong count; what varies
    // here is how each kind is written inside the quoted message.
    zsp::OscMessage mixed{zsp::OscAddressPattern("/source/2/aed")};
    mixed.Add(1.0e-7);       // "%g" shows an exponent: fixed notation
    mixed.Add(123456789.0);  // likewise
    mixed.Add(-0.125f);
    mixed.Add(static_cast<long long>(-9000000000LL));
    mixed.Add(true);
    mixed.Add(zsp::String("say \"hi\"\nbye"));
    mixed.Add(zsp::String(""));
    messages.push_back(mixed);
    for (zsp::OscMessage const& message : messages)
    {
        std::string const expected = "when processing \"" + message.ToString().GetStdString() +
                                     "\". Reason: " + zsp::RefusalReason(message, documentation, state).GetStdString();
        zsp::String line;
        line.GetStdString().reserve(4096);
        std::size_t allocations = 0;
        {
            zsp::testing::AllocationCounter const counter;
            zsp::AppendRefusalLine(message, &shapes, line);
            allocations = counter.GetCount();
        }
        EXPECT_EQ(allocations, 0u) << expected;
        EXPECT_EQ(line.GetStdString(), expected);

        zsp::String own;
        own.GetStdString().reserve(4096);
        // The shapes are passed as well, to show that a non-empty own reason takes precedence over
        // them.
        zsp::AppendRefusalLine(message, &shapes, own, "a handler's reason");
        EXPECT_EQ(own.GetStdString(), "when processing \"" + message.ToString().GetStdString() +
                                          "\". Reason: a handler's reason");

        zsp::String cut;
        // `reserve` may give more than 24, so the capacity is read back and used as the cut. At
        // exactly 24, the 17 characters before the address leave room for 7 more: `when processing
        // "/nothin`.
        cut.GetStdString().reserve(24);
        std::size_t const capacity = cut.GetStdString().capacity();
        {
            zsp::testing::AllocationCounter const counter;
            zsp::AppendRefusalLine(message, &shapes, cut);
            allocations = counter.GetCount();
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(cut.GetStdString(), expected.substr(0, capacity));
    }
}

} // namespace
