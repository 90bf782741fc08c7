// Without an X display no window is made: the windows refuse with a clear reason and the object
// they were asked for keeps working.
#include "common/ZguiMaxMspOscHelpAndStatus.h"
#include "common/ZguiMaxMspWindowManager.h"

#include "common/ZguiDisplay.h"

#include <gtest/gtest.h>

namespace
{

struct Hosted : zgui::ComponentWithOscInterface
{
    static inline int numAlive = 0;
    Hosted() { ++numAlive; }
    ~Hosted() override { --numAlive; }
};

} // namespace

TEST(ZguiWindowsWithoutDisplay, RefuseToOpenWithAReason)
{
    ASSERT_FALSE(zgui::IsDisplayAvailable()); // this test runs with DISPLAY unset
    zsp::OscInterface object;
    try
    {
        zgui::MaxMspOscHelpAndStatus windows(object);
        FAIL() << "windows were made without a display";
    }
    catch (std::exception const& error)
    {
        EXPECT_STREQ(error.what(), "no display: windows cannot be opened");
    }
    // The window manager deletes the component it was given.
    EXPECT_THROW(zgui::MaxMspWindowManager manager(new Hosted()), std::exception);
    EXPECT_EQ(Hosted::numAlive, 0);
}
