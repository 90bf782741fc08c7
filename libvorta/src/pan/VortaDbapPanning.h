// Distance-based amplitude panning: no assumption about where the listener is. Every loudspeaker
// gets a gain inversely proportional to its distance from the source (6 dB less per doubling),
// normalised to unit energy. A source can be blurred omnidirectionally (its distance to each
// speaker blended with its distance to the centre of the layout) or per axis (the x, y and z
// offsets scaled down). In the plane variant a source outside the horizontal hull of the
// speakers is attenuated further with its distance from the layout's centre.
#pragma once

#include "geometry/ZspConvexHull2D.h"
#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

class DbapPanning : public AmplitudePanning
{
public:
    // Blur factors along x, y and z, each in [0, 1].
    struct SpreadByDirection
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    ~DbapPanning() override;

    // Stores the mode and re-pans every source, ramped (even for the current mode).
    void SetSpreadMode(Spread::Mode const& mode) override;
    Spread::Mode GetSpreadMode() const override { return spreadMode; }
    // Three percentages (x, y, z), each clamped to 0 .. 100, for the directional mode; then
    // every source is re-panned, ramped.
    void SetDirectionalSpreadFactor(unsigned int source, double const* factors) override;
    SpreadByDirection const& GetDirectionalSpreadFactor(unsigned int source) const { return spreadByDirection[source]; }

    zsp::Point3 const& GetBarycenter() const noexcept { return barycenter; }

    // Re-pans every source in index order, ramped.
    virtual void updateDbap() = 0;

protected:
    DbapPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type);

    // The inverse-distance gains at unit energy; horizontal says whether the omni mode ignores
    // heights.
    void computeGains(zsp::Point3 const& p, zsp::VectorSpan<double>& gains, unsigned int source, bool horizontal);

    zsp::Point3 barycenter;
    Spread::Mode spreadMode = Spread::Mode::Omni;
    zsp::Vector<SpreadByDirection> spreadByDirection;

private:
    // Scratch of a conversion: the blurred squared distance to each speaker.
    zsp::Vector<double> squaredDistances;
};

class DbapPanning2D : public DbapPanning
{
public:
    // At least one output: the panner; none: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Starts on the default planar layout, gains computed at once.
    DbapPanning2D(unsigned int numInputs, unsigned int numOutputs);
    ~DbapPanning2D() override;

    // Inverse-distance gains on horizontal distances (3-D in the directional mode), scaled
    // down outside the hull by (1 + |c − v|) / (1 + |c − p|), v the hull vertex nearest to p.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;
    void updateDbap() override;

    // The hull vertices, with the heights of their speakers.
    zsp::Point3Array const& GetHullVertices() const noexcept { return hullVertices; }

protected:
    // The hull is the layout's table.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;
    // Rebuilds the barycentre and the hull, then re-pans every source.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

private:
    void rebuildHull(zsp::Point3Array const& localSpeakers);

    zsp::ConvexHull2D hull;
    zsp::Point3Array hullVertices;
    bool hullDirty = true;
};

class DbapPanning3D : public DbapPanning
{
public:
    // At least one output: the panner; none: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Starts on the default 3-D layout.
    DbapPanning3D(unsigned int numInputs, unsigned int numOutputs);
    ~DbapPanning3D() override;

    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;
    void updateDbap() override;

protected:
    // Rebuilds the barycentre, then re-pans every source, always ramped.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;
};

} // namespace Vorta
