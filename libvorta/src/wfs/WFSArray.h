// The geometry of a straight, uniform wave-field-synthesis array: loudspeakers on a line
// parallel to the x-axis, in the horizontal plane, centred in front of the listener (the origin)
// at the reference distance along y. Positions are generated from a count, a spacing and a
// distance, or set explicitly through OSC (checked against those constraints). The array also
// keeps the focus-source region: the convex outline of the area between the listener and the
// array, enlarged by 2 %.
#pragma once

#include "geometry/ZspConvexHull2D.h"
#include "geometry/ZspPoint3Array.h"
#include "osc/ZspOscInterface.h"

#include <memory>

namespace wfs
{

class WfsArray : public zsp::OscInterface
{
public:
    static constexpr double DefaultSpacing = 16.5; // cm
    static constexpr double DefaultDistance = 5.0; // m
    static constexpr double MinSpacing = 2.0;
    static constexpr double MaxSpacing = 400.0;
    static constexpr double MinDistance = 1.0;
    static constexpr double MaxDistance = 60.0;

    WfsArray();
    ~WfsArray() override;

    // Each regenerates every position from the spacing (updateWithSpacing).
    void SetNumSpeakers(unsigned int count);
    // Clamped to [2, 400] cm.
    void SetSpacing(double centimetres);
    // Clamped to [1, 60] m.
    void SetDistanceToRef(double metres);

    unsigned int GetNumSpeakers() const noexcept { return static_cast<unsigned int>(speakers.Size()); }
    double GetSpacing() const noexcept { return spacing; }
    double GetDistanceToRef() const noexcept { return distance; }
    zsp::Point3Array const& GetSpeakerPositions() const noexcept { return speakers; }

    // The focus-source region; null with two loudspeakers or fewer.
    zsp::ConvexHull2D const* GetFocusSourceRegion() const noexcept { return focusRegion.get(); }

    // "/speaker/number" with the count, then (with loudspeakers) "/speakers/xy" with every
    // position.
    zsp::OscBundle GetSpeakersAsOscBundle() const;
    // The loudspeakers; "/spacing", "/distance" and "/length" while they are linear uniform.
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    // "/speaker/number", "/spacing", "/dist" or "/distance", and loudspeaker position messages
    // under "/speaker" and "/speakers" (refused when the result is not a line along the x-axis
    // at least 1 m in front).
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

    // The outline of the area between the listener and the loudspeakers (before enlarging).
    zsp::Point3Array getConvexHullForFocusSources() const;

protected:
    // x_i = s·(i − (n − 1)/2) (accumulated from the first), y = distance, z = 0; then the
    // region; observers receive the loudspeakers.
    void updateWithSpacing();
    void updateInPoly();

private:
    zsp::Point3Array speakers;
    double spacing = DefaultSpacing;
    double distance = DefaultDistance;
    std::unique_ptr<zsp::ConvexHull2D> focusRegion;
};

} // namespace wfs
