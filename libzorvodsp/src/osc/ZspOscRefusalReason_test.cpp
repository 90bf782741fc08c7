#include "osc/ZspOscRefusalReason.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

zsp::OscMessage RefusedMessage(char const* line) { return zsp::OscMessage::CreateFromText(zsp::String(line)); }

// Each refused message against a small vocabulary: the reason names the fault (an unknown
// address, the count, the argument that is not of its kind, a non-finite number) and what the
// address expects.
TEST(OscRefusalReason, NamesTheFault)
{
    zsp::OscDocumentation documentation;
    documentation.Add(zsp::OscAddressPattern("/source/[index]/aed"), zsp::String("[number][number][number]"),
                      zsp::String("position"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/speakers/aed"), zsp::String("[number][number][number]..."),
                      zsp::String("layout"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/reverb/air"), zsp::String("[boolean]"), zsp::String("air"),
                      zsp::String());
    documentation.Add(zsp::OscAddressPattern("/order"), zsp::String("[int]"), zsp::String("order"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/load"), zsp::String("[string]"), zsp::String("file"), zsp::String());
    documentation.Add(zsp::OscAddressPattern("/clear"), zsp::String(), zsp::String("clear"), zsp::String());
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

} // namespace
