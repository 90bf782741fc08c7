#include "geometry/ZspPoint3.h"

#include <gtest/gtest.h>

namespace
{

TEST(ZspPoint3, UnitYIsOneSharedFrontDirection)
{
    zsp::Point3 const& y = zsp::Point3::UnitY();
    EXPECT_EQ(y.x, 0.0);
    EXPECT_EQ(y.y, 1.0);
    EXPECT_EQ(y.z, 0.0);
    EXPECT_EQ(&y, &zsp::Point3::UnitY());
    EXPECT_EQ(zsp::Point3::UnitY(), zsp::Point3(0, 1, 0));
    EXPECT_EQ(zsp::Point3(), zsp::Point3(0, 0, 0));
}

} // namespace
