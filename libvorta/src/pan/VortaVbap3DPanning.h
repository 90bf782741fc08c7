// Vector-base panning over loudspeakers spread in three dimensions: the directions are
// triangulated into triplets (zsp::VbapTriplets), a source plays on the triplet that encloses
// its direction with the gains of the triplet's inverse matrix, normalised to unit energy
// (Vbap3DPanning) or unit intensity (Vbip3DPanning). Optional phantom loudspeakers at the zenith
// and the nadir close a ring or a dome: they take part in the triangulation, their gain is
// dropped.
//
// A layout of two or fewer loudspeakers, a planar one, or one whose bounding box (phantoms
// included, widened by 5 cm) leaves the listener outside is refused: every source ramps to
// silence and the refusal is thrown to whoever set the layout.
#pragma once

#include "geometry/ZspVbapTriplets.h"
#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

class VectorBased3DPanning : public AmplitudePanning
{
public:
    ~VectorBased3DPanning() override;

    // Zeros; with isValid, the triplet gains normalised. The source index is not used.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;
    virtual void normalizeGains(zsp::VectorSpan<double>& gains) = 0;

    bool IsValid() const noexcept { return isValid; }

    // A change checks the stored layout with the new phantoms (a refusal throws), triangulates
    // it and re-pans at once.
    void InsertPhantomZenith(bool insert) override;
    void InsertPhantomNadir(bool insert) override;
    bool HasPhantomZenith() const override { return triplets.HasPhantomZenith(); }
    bool HasPhantomNadir() const override { return triplets.HasPhantomNadir(); }
    zsp::String GetTriangulationModeName() const override { return triplets.GetTriangulationModeName(); }
    // "delaunay" (or "spherical delaunay") and "legacy"; an unknown name throws, nothing changed.
    void SetTriangulationMode(zsp::String const& mode) override;
    LayoutSettings GetLayoutSettings() const noexcept override;
    void SetLayoutSettings(LayoutSettings const& settings) override;
    // Posts "file written: " or "Error writing: " with the quoted path; never throws.
    bool ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const& overwrite) override;
    // The base lines, then "Triplet #k : a b c " per triplet (1-based numbers).
    void PrintInfos(zsp::StringArray& infos) const override;

    zsp::VbapTriplets& GetTriplets() noexcept { return triplets; }

protected:
    VectorBased3DPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type);

    // The default three-dimensional layout. A count whose default layout is refused (three
    // loudspeakers are always planar) leaves the panner silent until a layout, or a phantom,
    // makes it valid.
    void initializeLayout();

    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;
    // The triangulation is the layout's table.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;
    // Sets isValid; a refusal ramps every source to silence and throws.
    void checkReferencePoint(zsp::Point3Array const& localSpeakers);

    // Mutable: the triangulation is a cache, brought up to date on demand (also by PrintInfos).
    mutable zsp::VbapTriplets triplets;
    bool isValid = false;

private:
    [[noreturn]] void refuse(zsp::String const& message, unsigned long line);
    // The triangulation of the current directions; a failure of the hull is a refusal.
    void updateTriplets();
    // After a phantom switch: check, triangulate and re-pan the stored layout.
    void switchPhantom();
};

class Vbap3DPanning : public VectorBased3DPanning
{
public:
    // Type "vbap3d" on the default spatial layout.
    Vbap3DPanning(unsigned int numInputs, unsigned int numOutputs);
    ~Vbap3DPanning() override;
    // A null panner below three outputs.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
    void normalizeGains(zsp::VectorSpan<double>& gains) override;
};

class Vbip3DPanning : public VectorBased3DPanning
{
public:
    // Type "vbip3d" on the default spatial layout.
    Vbip3DPanning(unsigned int numInputs, unsigned int numOutputs);
    ~Vbip3DPanning() override;
    // A null panner below three outputs.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
    void normalizeGains(zsp::VectorSpan<double>& gains) override;
};

} // namespace Vorta
