/*
 * Checks what can be tested without opening a window: the shortcut table, the centring arithmetic
 * and the refusal to build a window when no display exists. The first two call static functions,
 * while the last needs an environment without DISPLAY.
 */
#include "common/ZguiDocumentWindowBase.h"

#include "common/ZguiDisplay.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

using zgui::ShortCuts;

TEST(ZguiShortCuts, TableOfKeyCombinations)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    struct Case
    {
        K press;
        ShortCuts::Type type;
        bool matches;
    };
    // The false rows pin the exact comparison of modifiers: Shift added to Ctrl+W, '+' without its
    // Ctrl, '-' with a Ctrl too many.
    Case const cases[] = {
        {K('w', M::commandModifier, 0), ShortCuts::CmdW, true},
        {K('w', M::ctrlModifier, 0), ShortCuts::CmdW, true},
        {K('w', M::commandModifier | M::shiftModifier, 0), ShortCuts::CmdW, false},
        {K('f', M::ctrlModifier, 0), ShortCuts::CmdF, true},
        {K(',', M::ctrlModifier, 0), ShortCuts::CtrlPlus, true},
        {K(K::numberPadAdd, M::ctrlModifier, 0), ShortCuts::CtrlPlus, true},
        {K('+'), ShortCuts::Plus, true},
        {K('+'), ShortCuts::CtrlPlus, false},
        {K('+', M::shiftModifier, 0), ShortCuts::Plus, true},
        {K(K::numberPadSubtract), ShortCuts::Minus, true},
        {K('-', M::ctrlModifier, 0), ShortCuts::Minus, false},
        {K('-', M::ctrlModifier, 0), ShortCuts::CtrlMinus, true},
        {K('='), ShortCuts::Equal, true},
        {K('l'), ShortCuts::KeyL, true},
        {K('l', M::shiftModifier, 0), ShortCuts::KeyL, false},
        {K('a', M::commandModifier, 0), ShortCuts::CmdA, true},
        {K('a'), ShortCuts::KeyA, true},
        {K('c', M::ctrlModifier, 0), ShortCuts::CmdC, true},
        {K('c'), ShortCuts::KeyC, true},
        {K('v', M::commandModifier, 0), ShortCuts::CmdV, true},
        {K('g'), ShortCuts::KeyG, true},
        {K('m'), ShortCuts::KeyM, true},
        {K('s'), ShortCuts::KeyS, true},
        {K('v'), ShortCuts::KeyV, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ShortCuts::CorrespondsTo(c.press, c.type), c.matches) << c.press.getTextDescription() << " " << c.type;
    // CmdV, the last enumerator, is 16, so 17 to 19 name no row and must reach the default branch.
    for (int t = 17; t < 20; ++t)
        EXPECT_FALSE(ShortCuts::CorrespondsTo(K('w', M::commandModifier, 0), static_cast<ShortCuts::Type>(t)));
}

TEST(ZguiDocumentWindow, CentringOnAUserArea)
{
    // x is 0 + 720 - 150 = 570 and y is 25 + 437 - 100 = 362, the halves of 301, 875 and 201 being
    // rounded down.
    EXPECT_EQ(zgui::DocumentWindow::CentredIn({0, 25, 1440, 875}, 301, 201), juce::Rectangle<int>(570, 362, 301, 201));
}

TEST(ZguiDocumentWindow, WithoutADisplayNoWindowIsMade)
{
    ASSERT_FALSE(zgui::IsDisplayAvailable()); // ctest runs this executable with DISPLAY unset
    // Must not be used or deleted after the constructor call, which frees it before throwing.
    auto* content = new juce::Component(); // deleted by the refused window
    try
    {
        zgui::DocumentWindow window(content);
        // Reached only if the constructor did not throw.
        ADD_FAILURE();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), "no display: windows cannot be opened");
    }
}
