/*
 * Keeps a line of loudspeakers and the focus region derived from it in step. The three setters go
 * through updateWithSpacing, which regenerates the positions, rebuilds the region and then tells
 * the observers. Explicit positions arriving by OSC take another path in ProcessMessage: they are
 * applied to a copy, checked, and adopted only when no check refuses them.
 */
#include "wfs/WFSArray.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspQHull.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wfs
{

namespace
{

// NaN fails every comparison and would pass through std::clamp, so it is caught first and becomes
// the lower limit. Infinities clamp like other values.
double clampOrLow(double value, double low, double high) noexcept
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

bool isOneNumber(zsp::OscMessage const& message) { return message.CheckArgumentsFormat("n", true); }

// A count: i or h not negative, or f or d holding a whole non-negative value.
bool readCount(zsp::OscMessage const& message, unsigned int& count)
{
    if (!isOneNumber(message))
        return false;
    double const v = message.GetArgument(0).GetValueAsDouble();
    // Written as !(v >= 0.0) so that NaN is refused too. Infinity equals its own floor and is
    // stopped by the upper limit, which also keeps the cast below in range.
    if (!(v >= 0.0) || v != std::floor(v) || v > 4294967295.0)
        return false;
    count = static_cast<unsigned int>(v);
    return true;
}

// Never returns, so nothing after a failed check in ProcessMessage runs.
[[noreturn]] void refuse(char const* text, unsigned long line)
{
    throw zsp::Exception(text, zsp::SourceLineInfo("WFSArray", line));
}

} // namespace

WfsArray::WfsArray() = default;

WfsArray::~WfsArray() = default;

void WfsArray::SetNumSpeakers(unsigned int count)
{
    speakers.Resize(count);
    updateWithSpacing();
}

void WfsArray::SetSpacing(double centimetres)
{
    spacing = clampOrLow(centimetres, MinSpacing, MaxSpacing);
    updateWithSpacing();
}

void WfsArray::SetDistanceToRef(double metres)
{
    distance = clampOrLow(metres, MinDistance, MaxDistance);
    updateWithSpacing();
}

void WfsArray::updateWithSpacing()
{
    unsigned long const n = speakers.Size();
    if (n > 0)
    {
        double const s = spacing * 0.01;
        // Half the array's width to the left of the centre: four loudspeakers at 50 cm start at
        // 0.5 · 3 · −0.5 = −0.75 and go on to −0.25, 0.25 and 0.75. The test for n > 0 matters
        // because n − 1 is unsigned and would wrap around at zero.
        double x = s * static_cast<double>(n - 1) * -0.5;
        for (unsigned long i = 0; i < n; ++i)
        {
            speakers[i] = zsp::Point3(x, distance, 0.0);
            x += s;
        }
    }
    updateInPoly();
    if (HasObserver())
        SendToObservers(GetSpeakersAsOscBundle());
}

void WfsArray::updateInPoly()
{
    if (speakers.Size() <= 2)
    {
        focusRegion.reset();
        return;
    }
    try
    {
        zsp::Point3Array outline = getConvexHullForFocusSources();
        // The scaling is about the origin, so the edge at y = 0 stays there and only the other
        // sides move outwards: an array at y = 2 gives a far edge at 2.04.
        for (zsp::Point3& p : outline)
            p *= 1.02;
        focusRegion = std::make_unique<zsp::ConvexHull2D>(outline);
    }
    catch (zsp::QHull::Error const&)
    {
        // Loudspeakers all on the y-axis leave no area in front of the listener.
        focusRegion.reset();
    }
}

zsp::Point3Array WfsArray::getConvexHullForFocusSources() const
{
    zsp::Point3 min;
    zsp::Point3 max;
    speakers.GetAxisAlignedBoundingBox(min, max);
    zsp::Point3 const ux(1.0, 0.0, 0.0);
    zsp::Point3 const uy(0.0, 1.0, 0.0);
    zsp::Point3Array list;
    for (zsp::Point3 const& p :
         {zsp::Point3::Origin(), min, max, min.ProjectTo(ux), min.ProjectTo(uy), max.ProjectTo(ux), max.ProjectTo(uy)})
        list.PushBack(p);
    zsp::Point3Array hull = list.GetConvexHull2D();

    // The corners are looked up as nearest points, which gives an index even when a corner is no
    // vertex of the hull. If they are two places apart, the single vertex between them is dropped
    // so that the outline runs straight from one to the other. The indices are signed because
    // their difference may be negative.
    auto const i = static_cast<long>(hull.GetClosestPointIndex(min));
    auto const j = static_cast<long>(hull.GetClosestPointIndex(max));
    if (std::labs(i - j) == 2)
    {
        auto const between = static_cast<unsigned long>(std::min(i, j) + 1);
        if (between < hull.Size())
        {
            hull.Remove(between);
            hull = hull.GetConvexHull2D();
        }
    }
    return hull;
}

zsp::OscBundle WfsArray::GetSpeakersAsOscBundle() const
{
    zsp::OscBundle bundle;
    bundle.AddNewMessage("/speaker/number", static_cast<unsigned int>(speakers.Size()));
    if (!speakers.IsEmpty())
        bundle.Add(speakers.CreateOscMessage(zsp::Coordinates::Format::Xy, "/speakers"));
    return bundle;
}

zsp::OscBundle WfsArray::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle bundle = GetSpeakersAsOscBundle();
    if (speakers.IsLinearUniform(0.01))
    {
        // Length is in metres while the spacing is in centimetres; two loudspeakers 25 cm apart
        // give 0.25. With fewer than two it stays 0.
        double length = 0.0;
        if (speakers.Size() >= 2)
        {
            zsp::Range<double> const x = speakers.GetXRange();
            length = x.upper - x.lower;
        }
        bundle.AddNewMessage("/spacing", spacing);
        bundle.AddNewMessage("/distance", distance);
        bundle.AddNewMessage("/length", length);
    }
    return bundle;
}

bool WfsArray::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& /*flag*/)
{
    bool handled = false;
    unsigned int count = 0;
    if (message.PatternMatches("/speaker/number") && readCount(message, count))
    {
        SetNumSpeakers(count);
        handled = true;
    }
    if (message.PatternMatches("/spacing") && isOneNumber(message))
    {
        SetSpacing(message.GetArgument(0).GetValueAsDouble());
        handled = true;
    }
    if ((message.PatternMatches("/dist") || message.PatternMatches("/distance")) && isOneNumber(message))
    {
        SetDistanceToRef(message.GetArgument(0).GetValueAsDouble());
        handled = true;
    }
    if (message.PatternStartsWith("/speaker") || message.PatternStartsWith("/speakers"))
    {
        // ProcessSpeakerMessage changes positions before they can be checked, and refuse throws,
        // so the work is done on a copy. A refused message leaves the positions, the distance and
        // the region as they were.
        zsp::Point3Array copy = speakers;
        if (copy.ProcessSpeakerMessage(message))
        {
            if (!copy.AllElementsAreCollinear(1e-7))
                refuse("the speaker array must be linear", 208);
            if (!copy.IsLinearUniform(0.01))
                SendText({Notification::kWarning}, {"the speaker array is not linear uniform..."});
            if (!copy.IsInTheXYPlane(0.01))
                refuse("the speaker array must in the xy-plane.", 220);
            if (!copy.IsParallelToXAxis(0.01))
                refuse("the speaker array must be along the x-axis.", 226);
            if (copy.GetMeanY() < MinDistance)
                refuse("the speaker y-coordinate must be >= 1.0 m", 231);
            speakers = copy;
            // The mean y becomes the reference distance, so a later change of count or spacing
            // regenerates the line there. updateWithSpacing must not be called here: it would
            // replace the explicit positions with generated ones.
            distance = speakers.GetMeanY();
            updateInPoly();
            handled = true;
        }
    }
    return handled;
}

} // namespace wfs
