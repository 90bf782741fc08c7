#include "geometry/ZspQuaternion.h"

namespace zsp
{

Quaternion const& Quaternion::Identity()
{
    static Quaternion const identity(0.0, 0.0, 0.0, 1.0);
    return identity;
}

} // namespace zsp
