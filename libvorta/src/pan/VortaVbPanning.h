// Vector-base panning that follows the loudspeaker layout: it holds one inner panner, planar
// when the loudspeaker directions lie in one plane (or there are at most two loudspeakers),
// three-dimensional otherwise, and replaces it when a new layout calls for the other kind. The
// outer panner owns the sources, the gain matrix, spread and divergence; the inner one only
// supplies the layout state and the conversion from a direction to gains.
//
// VbapPanning ("vbap") renders the reverberator's direct sound and early reflections and keeps
// its inner panner across layouts of the same kind; VbipPanning ("vbip") builds a new one on
// every layout. Phantom loudspeakers and the triangulation mode are remembered here and handed
// to every new three-dimensional inner panner.
#pragma once

#include "common/ZspExceptions.h"
#include "pan/VortaAmplitudePanning.h"
#include "pan/VortaVbap2DPanning.h"
#include "pan/VortaVbap3DPanning.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace Vorta
{

template <class Planar, class Spatial>
class VbPanning : public AmplitudePanning
{
public:
    ~VbPanning() override = default;

    // True while the inner panner is planar (or absent).
    bool Is2DPanner() const override { return panner3D == nullptr; }

    // The inner panner's conversion; zeros without one.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override
    {
        if (panner2D != nullptr)
            panner2D->Convert(localPosition, gains, source);
        else if (panner3D != nullptr)
            panner3D->Convert(localPosition, gains, source);
        else
            for (double& g : gains)
                g = 0.0;
    }

    // Remembered, and applied to a three-dimensional inner panner (which may refuse the
    // layout); then every source is re-panned at once. The setting in use already changes
    // nothing (the gains keep their ramps).
    void InsertPhantomZenith(bool insert) override
    {
        if (insert == phantomZenith)
            return;
        phantomZenith = insert;
        if (panner2D == nullptr && panner3D != nullptr)
            panner3D->InsertPhantomZenith(insert);
        forceUpdate(zsp::Immediateness::Immediate);
    }
    void InsertPhantomNadir(bool insert) override
    {
        if (insert == phantomNadir)
            return;
        phantomNadir = insert;
        if (panner2D == nullptr && panner3D != nullptr)
            panner3D->InsertPhantomNadir(insert);
        forceUpdate(zsp::Immediateness::Immediate);
    }
    bool HasPhantomZenith() const override { return phantomZenith; }
    bool HasPhantomNadir() const override { return phantomNadir; }

    // Remembered as given; checked only when a three-dimensional inner panner takes it.
    void SetTriangulationMode(zsp::String const& mode) override
    {
        if (mode == triangulationMode)
            return;
        triangulationMode = mode;
        triangulationSetting = triangulationModeOf(mode);
        if (panner2D == nullptr && panner3D != nullptr)
            panner3D->SetTriangulationMode(mode);
        forceUpdate(zsp::Immediateness::Immediate);
    }
    zsp::String GetTriangulationModeName() const override { return triangulationMode; }

    LayoutSettings GetLayoutSettings() const noexcept override
    {
        return {phantomZenith, phantomNadir, triangulationSetting};
    }
    void SetLayoutSettings(LayoutSettings const& settings) override
    {
        if (settings.phantomZenith != phantomZenith)
            InsertPhantomZenith(settings.phantomZenith);
        if (settings.phantomNadir != phantomNadir)
            InsertPhantomNadir(settings.phantomNadir);
        if (settings.triangulationMode >= 0 && settings.triangulationMode != triangulationSetting)
            SetTriangulationMode(zsp::VbapTriplets::GetTriangulationModeName(
                static_cast<zsp::VbapTriplets::TriangulationMode>(settings.triangulationMode)));
    }

    // The three-dimensional inner panner's export; false, silently, for a planar layout.
    bool ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const& overwrite) override
    {
        return panner3D != nullptr ? panner3D->ExportTripletsAsMatlabScript(file, overwrite) : false;
    }

    // Hands the remembered settings and the processing format to the inner panner.
    void restoreSettings()
    {
        if (panner2D != nullptr)
        {
            panner2D->Configure(GetSamplerate(), GetMaxBlockSize(), true);
        }
        else if (panner3D != nullptr)
        {
            panner3D->InsertPhantomZenith(phantomZenith);
            panner3D->InsertPhantomNadir(phantomNadir);
            if (!triangulationMode.IsEmpty())
                panner3D->SetTriangulationMode(triangulationMode);
            panner3D->Configure(GetSamplerate(), GetMaxBlockSize(), true);
        }
    }

    Planar const* GetPlanarPanner() const noexcept { return panner2D.get(); }
    Spatial const* GetSpatialPanner() const noexcept { return panner3D.get(); }

protected:
    // Starts planar, with the factory's planar panner of the given type.
    VbPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type, Type const& planarType)
        : AmplitudePanning(numInputs, numOutputs, type),
          triangulationMode(zsp::VbapTriplets::GetTriangulationModeName(zsp::VbapTriplets::DefaultTriangulationMode))
    {
        panner2D = make<Planar>(planarType);
    }

    // The inner panners are the layout's tables.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutSettings(Pan& prepared) noexcept override
    {
        auto& other = static_cast<VbPanning&>(prepared);
        std::swap(phantomZenith, other.phantomZenith);
        std::swap(phantomNadir, other.phantomNadir);
        // The mode's name as it was given ("LEGACY" stays so) while the mode stays.
        if (triangulationSetting != other.triangulationSetting)
        {
            std::swap(triangulationMode, other.triangulationMode);
            std::swap(triangulationSetting, other.triangulationSetting);
        }
    }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override
    {
        auto& other = static_cast<VbPanning&>(prepared);
        panner2D.swap(other.panner2D);
        panner3D.swap(other.panner3D);
        forceUpdate(immediateness);
    }

    // The mode a name selects, or -1 for a name that is none.
    static std::int32_t triangulationModeOf(zsp::String const& name)
    {
        // Looked up without building anything (the audio thread parses names).
        zsp::StringMap<zsp::VbapTriplets::TriangulationMode> const& modes = zsp::VbapTriplets::getTriangulationModeMap();
        long const index = modes.indexOf(name);
        return index < 0 ? -1 : static_cast<std::int32_t>(modes.GetValueAtIndex(index));
    }

    // A new inner panner of the class from the factory, or null when the factory serves another
    // class (its fallback, the null panner, is destroyed).
    template <class Inner>
    std::unique_ptr<Inner> make(Type const& innerType) const
    {
        std::unique_ptr<Pan> made(Pan::Create(GetNumInputs(), GetNumOutputs(), innerType, DefaultSubType));
        auto* inner = dynamic_cast<Inner*>(made.get());
        if (inner == nullptr)
            return nullptr;
        made.release();
        return std::unique_ptr<Inner>(inner);
    }

    // Chooses the kind of inner panner for the layout, keeps the present one when reuse allows
    // it or makes a new one, restores the settings, hands it the layout (a refusal is thrown
    // from here) and re-pans every source.
    void update(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness, Type const& planarType,
                Type const& spatialType, bool reuse)
    {
        bool const planar = localSpeakers.IsPlanar(1e-4) || GetNumOutputs() <= 2;
        if (planar)
        {
            panner3D.reset();
            if (!(reuse && panner2D != nullptr))
                panner2D = make<Planar>(planarType);
        }
        else
        {
            panner2D.reset();
            if (!(reuse && panner3D != nullptr))
                panner3D = make<Spatial>(spatialType);
        }
        restoreSettings();
        if (panner2D != nullptr)
            panner2D->SetLoudspeakerPositions(localSpeakers, zsp::Immediateness::Immediate);
        else if (panner3D != nullptr)
            panner3D->SetLoudspeakerPositions(localSpeakers, zsp::Immediateness::Immediate);
        forceUpdate(immediateness);
    }

    std::unique_ptr<Planar> panner2D;
    std::unique_ptr<Spatial> panner3D;
    bool phantomZenith = false;
    bool phantomNadir = false;
    zsp::String triangulationMode;
    std::int32_t triangulationSetting = static_cast<std::int32_t>(zsp::VbapTriplets::DefaultTriangulationMode);
};

class VbapPanning : public VbPanning<Vbap2DPanning, Vbap3DPanning>
{
public:
    // Type "vbap", planar, on the default planar layout.
    VbapPanning(unsigned int numInputs, unsigned int numOutputs);
    ~VbapPanning() override;

protected:
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;
};

class VbipPanning : public VbPanning<Vbip2DPanning, Vbip3DPanning>
{
public:
    // Type "vbip", planar, on the default planar layout.
    VbipPanning(unsigned int numInputs, unsigned int numOutputs);
    ~VbipPanning() override;

protected:
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;
};

} // namespace Vorta
