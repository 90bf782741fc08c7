// Two-dimensional points (x, y) and their list, for the WFS code and the two-dimensional k-d tree.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

struct Point2
{
    double x = 0.0;
    double y = 0.0;

    constexpr bool operator==(Point2 const& other) const = default;
};

class Point2Array : public Vector<Point2>
{
public:
    using Vector<Point2>::Vector;
    Point2Array() noexcept = default;
    // n points (0, 0).
    explicit Point2Array(unsigned long n) : Vector<Point2>(n) {}
    ~Point2Array() override = default;
};

} // namespace zsp
