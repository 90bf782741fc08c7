/*
 * Holds the points of an HRTF set, finds the one nearest to a direction, compares and checks sets,
 * and builds a set from second-order sections. The metadata gives the shape of the filter
 * matrices, so loaders set its counts first, then make the points, shape their matrices and fill
 * them. The search tree keeps its own copy of the positions and answers with an index into the
 * points, so it has to be rebuilt whenever points are added, removed or moved.
 */
#include "hrtf/VortaHrtfData.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspFilterSetLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vorta
{

namespace
{

// Whether a coefficient survives the conversion to the filters' single precision.
bool isFiniteAsFloat(double value) noexcept
{
    // 1e39 is finite as a double but lies above the largest float, about 3.4e38, and so is
    // refused.
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

zsp::String hrtfValueText(double value) { return zsp::String(value, zsp::String("%g")); }

} // namespace

HrtfData::HrtfData() = default;

// The points are held by unique_ptr, so each is cloned and the copy shares no filter storage with
// the source. The tree is built anew from the cloned positions.
HrtfData::HrtfData(HrtfData const& other) : metadata(other.metadata)
{
    points.reserve(other.points.size());
    for (auto const& point : other.points)
        points.push_back(std::make_unique<HrtfPoint>(*point));
    if (!points.empty())
        buildKdTree();
}

HrtfData::~HrtfData() = default;

void HrtfData::Clear()
{
    points.clear();
    metadata.Clear();
    // Without this the tree would go on answering with indices of points that are gone.
    kdTree.SetPositions(zsp::Point3Array());
}

// Points that stay keep their contents and their matrices, which lets a reload of equal size reuse
// the storage.
void HrtfData::resizePoints(std::size_t count)
{
    if (count < points.size())
    {
        points.resize(count);
        return;
    }
    points.reserve(count);
    // Growing with resize would append null pointers, which the other methods dereference
    // unchecked.
    while (points.size() < count)
        points.push_back(std::make_unique<HrtfPoint>());
}

// A matrix that already has the right shape is left alone, old values included, so the caller has
// to write the coefficients afterwards.
void HrtfData::shapeFilters()
{
    for (auto& point : points)
    {
        if (point->filters.GetNumRows() == metadata.numReceivers &&
            point->filters.GetNumColumns() == metadata.numDataSamples)
            continue;
        point->filters = zsp::Matrix<double>(metadata.numReceivers, metadata.numDataSamples);
    }
}

void HrtfData::buildKdTree()
{
    // Fewer than three points leave the tree empty (SetPositions discards the old one) and the
    // query searches directly.
    zsp::Point3Array positions(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        positions[i] = points[i]->position;
    kdTree.SetPositions(positions);
}

HrtfPoint const& HrtfData::GetNearestHrtfPoint(zsp::Point3 const& position) const
{
    if (points.empty())
    {
        // A shared empty point with static lifetime, so the returned reference stays valid.
        // References to real points last until the set is cleared, shrunk or destroyed.
        static HrtfPoint const none;
        return none;
    }
    if (points.size() >= 3 && kdTree.IsBuilt())
    {
        unsigned int const index = kdTree.GetNearestPointIndex(position);
        // An index beyond the points is not used; the query then falls through to the direct
        // search, as it does when the tree is not built.
        if (index < points.size())
            return *points[index];
    }
    // Fewer than three points: a direct search, the lower index winning ties.
    std::size_t best = 0;
    // Starting from infinity with best at 0 means a point is returned even when no distance
    // compares as smaller, as with a NaN position: the answer is then point 0.
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        zsp::Point3 const& p = points[i]->position;
        double const dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
        // The squared distance orders the points as the distance itself does (0.25 < 0.36 as 0.5 <
        // 0.6), so no root is taken.
        double const d = dx * dx + dy * dy + dz * dz;
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return *points[best];
}

// Compares what affects the sound, point by point and in order: the same points in another order
// count as different. Names and attributes are not compared. Equality is exact, and since NaN
// equals nothing, a set holding one does not even match its own copy.
bool HrtfData::HasTheFiltersOf(HrtfData const& other) const noexcept
{
    if (GetFilterType() != other.GetFilterType() || GetNumChannels() != other.GetNumChannels() ||
        GetNumCoefficients() != other.GetNumCoefficients() || points.size() != other.points.size() ||
        !(metadata.samplerate == other.metadata.samplerate))
        return false;
    unsigned long const n = GetNumCoefficients();
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        HrtfPoint const& a = *points[i];
        HrtfPoint const& b = *other.points[i];
        // Matrices may be wider than n, as the comparison covers the first n columns; narrower
        // ones are turned down here, before std::equal would read past a row's end.
        if (!(a.itd == b.itd) || !(a.position == b.position) || a.filters.GetNumRows() != b.filters.GetNumRows() ||
            a.filters.GetNumColumns() < n || b.filters.GetNumColumns() < n)
            return false;
        for (unsigned long row = 0; row < a.filters.GetNumRows(); ++row)
            if (!std::equal(a.filters.GetRow(row), a.filters.GetRow(row) + n, b.filters.GetRow(row)))
                return false;
    }
    return true;
}

// One ITD that is not practically zero is enough. A NaN fails the comparison and so does not count
// as information.
bool HrtfData::ContainsItdInformations() const noexcept
{
    // The stated number of measurements may differ from the number of points; the smaller one
    // keeps the index inside the vector.
    std::size_t const count = std::min<std::size_t>(points.size(), metadata.numMeasurements);
    for (std::size_t i = 0; i < count; ++i)
        if (std::fabs(points[i]->itd) > std::numeric_limits<double>::epsilon())
            return true;
    return false;
}

// Returns an empty string when the set is acceptable, otherwise a text naming the first refused
// value: the sampling rate comes first, then, point by point, the position, the ITD and the
// filters.
zsp::String HrtfData::DescribeRefusedValue() const
{
    namespace limits = zsp::FilterSetLimits;
    if (!std::isfinite(metadata.samplerate))
        return "the sampling rate is not finite (" + hrtfValueText(metadata.samplerate) + ")";
    if (!limits::IsSampleRateWithinLimits(metadata.samplerate))
        return "the sampling rate " + limits::OutOfRange(metadata.samplerate, "Hz", limits::SampleRateLimits());
    bool const fir = metadata.filterType == Hrtfs::FilterType::FIR;
    bool const biquads = metadata.filterType == Hrtfs::FilterType::BiquadCells;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        HrtfPoint const& point = *points[i];
        // The texts are made only for a refusal: this runs over every value of every set loaded.
        auto const ofPoint = [i] { return " of point " + zsp::String(static_cast<unsigned long>(i)); };
        zsp::Point3 const& p = point.position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "the position" + ofPoint() + " is not finite";
        if (!std::isfinite(point.itd))
            return "the ITD" + ofPoint() + " is not finite (" + hrtfValueText(point.itd) + ")";
        // ITDs are stored in milliseconds while the limit check takes seconds, so 0.6 becomes
        // 0.0006; the message keeps milliseconds.
        if (!limits::IsTimeDifferenceWithinLimits(point.itd / 1000.0))
            return "the ITD" + ofPoint() + " " +
                   limits::OutOfRange(point.itd, "ms", limits::TimeDifferenceLimitsInMilliseconds("ITDs"));
        unsigned long const columns = point.filters.GetNumColumns();
        for (unsigned long channel = 0; channel < point.filters.GetNumRows(); ++channel)
        {
            double const* row = point.filters.GetRow(channel);
            // Taps within the level limit are finite as floats too: nothing to name.
            if (fir && limits::AreLevelsWithinLimits(row, columns))
                continue;
            // Made once per row that needs the closer look; FIR rows within the limits have
            // already been skipped, so they build no text.
            zsp::String const ofChannel = ofPoint() + " (channel " + zsp::String(channel) + ")";
            for (unsigned long c = 0; c < columns; ++c)
            {
                double const value = row[c];
                // Tells two cases apart: a NaN or infinity is "not finite", while a finite value
                // such as 1e39 is "not finite as a float".
                if (!isFiniteAsFloat(value))
                    return "filter coefficient " + zsp::String(c) + ofChannel + " is not finite" +
                           (std::isfinite(value) ? " as a float (" : " (") + hrtfValueText(value) + ")";
                if (fir && !limits::IsLevelWithinLimits(value))
                    return "filter coefficient " + zsp::String(c) + ofChannel + " " +
                           limits::OutOfRange(value, "", limits::LevelLimits("taps"));
            }
            // Recursive sections are checked once all their values are finite.
            if (biquads)
                if (limits::CascadeFault const fault = limits::CheckCascade(row, columns / 6))
                    return limits::Describe(fault, ("the filter" + ofChannel).GetStdString());
        }
    }
    return {};
}

bool HrtfData::CreateFromSOS(zsp::Matrix<double> const& left, zsp::Matrix<double> const& right,
                             zsp::Vector<double> const& itds, zsp::Point3Array const& positions,
                             double samplerate, zsp::StringPairArray const& attributes)
{
    return createFromSOS(left, right, itds, positions, samplerate, attributes, Hrtfs::Architecture::Binaural);
}

// Input refused by the checks throws before Clear, so the set then keeps its earlier content.
// There is no false result: failures come as exceptions.
bool HrtfData::createFromSOS(zsp::Matrix<double> const& left, zsp::Matrix<double> const& right,
                             zsp::Vector<double> const& itds, zsp::Point3Array const& positions,
                             double samplerate, zsp::StringPairArray const& attributes,
                             Hrtfs::Architecture architecture)
{
    unsigned long const rows = left.GetNumRows();
    unsigned long const columns = left.GetNumColumns();
    if (right.GetNumRows() != rows || right.GetNumColumns() != columns)
        throw zsp::Exception("left and right data must have the same dimensions", ZSP_HERE);
    if (positions.Size() != rows)
        throw zsp::Exception("the number of positions must match the number of rows", ZSP_HERE);
    if (itds.Size() != rows)
        throw zsp::Exception("invalid itd size", ZSP_HERE);
    // The negated comparison also catches NaN, for which samplerate <= 0.0 would be false;
    // isfinite then stops infinity.
    if (!(samplerate > 0.0) || !std::isfinite(samplerate))
        throw zsp::Exception("invalid samplerate", ZSP_HERE);
    if (!zsp::CascadeCoefficients::IsValidNumberOfCoefficientsForThisRepresentation(
            columns, zsp::CascadeCoefficients::Representation::Full))
        throw zsp::Exception("invalid number of sos coefficients", ZSP_HERE);
    for (unsigned long i = 0; i < rows; ++i)
    {
        zsp::Point3 const& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw zsp::Exception("non-finite positions", ZSP_HERE);
        if (!std::isfinite(itds[i]))
            throw zsp::Exception("non-finite itds", ZSP_HERE);
        // Checked as floats, since the filters run in single precision and a larger value would
        // turn into infinity there.
        for (unsigned long c = 0; c < columns; ++c)
            if (!isFiniteAsFloat(left(i, c)) || !isFiniteAsFloat(right(i, c)))
                throw zsp::Exception("non-finite sos coefficients", ZSP_HERE);
    }

    // From here on the old content is gone. The counts go into the metadata before the points are
    // shaped, because shapeFilters reads them.
    Clear();
    metadata.filterType = Hrtfs::FilterType::BiquadCells;
    metadata.architecture = architecture;
    metadata.SetSamplerate(samplerate);
    metadata.SetNumDataSamples(static_cast<unsigned int>(columns));
    metadata.SetNumReceivers(2);
    metadata.SetNumMeasurements(static_cast<unsigned int>(rows));
    metadata.attributes.AddArray(attributes);
    resizePoints(rows);
    shapeFilters();
    for (unsigned long i = 0; i < rows; ++i)
    {
        HrtfPoint& point = *points[i];
        point.position = positions[i];
        point.itd = itds[i];
        point.index = static_cast<std::uint32_t>(i);
        for (unsigned long c = 0; c < columns; ++c)
        {
            point.filters(0, c) = left(i, c);
            point.filters(1, c) = right(i, c);
        }
    }
    // Comes last, as the tree copies the positions written in the loop above.
    buildKdTree();
    return true;
}

} // namespace Vorta
