#include "geometry/ZspQuaternion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(ZspQuaternion, StoresTheScalarLast)
{
    zsp::Quaternion const q(0.1, 0.2, 0.3, 2.0); // not normalised
    EXPECT_EQ(q.x, 0.1);
    EXPECT_EQ(q.y, 0.2);
    EXPECT_EQ(q.z, 0.3);
    EXPECT_EQ(q.w, 2.0);
    double stored[4];
    static_assert(sizeof(zsp::Quaternion) == sizeof stored);
    std::memcpy(stored, &q, sizeof stored);
    EXPECT_EQ(stored[3], 2.0);

    zsp::Quaternion const& id = zsp::Quaternion::Identity();
    EXPECT_EQ(id, zsp::Quaternion(0, 0, 0, 1));
    EXPECT_EQ(&id, &zsp::Quaternion::Identity());
}

} // namespace
