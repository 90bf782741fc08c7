/*
 * Finds the table for a count by a linear search through the constant tables and copies its points
 * into a new array; when no table has that count, the search yields a null pointer, which the
 * public functions turn into false or an empty array.
 */
#include "geometry/ZspNearlyUniformSampling.h"

#include "geometry/ZspNearlyUniformSamplingTables.h"

namespace zsp
{

namespace
{

nearlyuniform::Table const* findTable(unsigned int N)
{
    for (nearlyuniform::Table const& table : nearlyuniform::kTables)
        if (table.count == N)
            return &table;
    return nullptr;
}

} // namespace

bool NearlyUniformSampling::IsValidNumberOfPoints(unsigned int N) { return findTable(N) != nullptr; }

void NearlyUniformSampling::GetNearlyUniformSampling(Point3Array& points, unsigned int N)
{
    points = getXYZ(N);
}

Point3Array NearlyUniformSampling::getXYZ(unsigned int N)
{
    nearlyuniform::Table const* const table = findTable(N);
    if (!table)
        return Point3Array();
    Point3Array points(table->count);
    for (unsigned int i = 0; i < table->count; ++i)
        points[i] = Point3(table->points[i].x, table->points[i].y, table->points[i].z);
    return points;
}

} // namespace zsp
