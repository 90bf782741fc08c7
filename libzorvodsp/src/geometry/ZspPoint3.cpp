#include "geometry/ZspPoint3.h"

namespace zsp
{

Point3 const& Point3::UnitY()
{
    static Point3 const unitY(0.0, 1.0, 0.0);
    return unitY;
}

} // namespace zsp
