/*
 * Pans sources over triplets of loudspeakers obtained by triangulating a three-dimensional layout,
 * which phantom loudspeakers may complete. Every change of layout or phantom runs through the same
 * order: check the positions, hand them to triplets, triangulate, re-pan. A failure in the check
 * or the triangulation goes through refuse, which clears isValid, so Convert yields zeros until a
 * later check succeeds. The derived classes add the normalisation and a Create that falls back to
 * a null panner when there are too few outputs.
 */
#include "pan/VortaVbap3DPanning.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspQHull.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaVectorBaseGains.h"
#include "utils/VortaSpeakers.h"

#include <cstdint>
#include <utility>

namespace Vorta
{

VectorBased3DPanning::VectorBased3DPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type)
    : AmplitudePanning(numInputs, numOutputs, type), triplets(numOutputs)
{
}

VectorBased3DPanning::~VectorBased3DPanning() = default;

// Called from the derived constructors rather than the base one, where the virtual calls would not
// yet reach the derived normalizeGains. Catching the refusal lets construction finish, with
// isValid left false.
void VectorBased3DPanning::initializeLayout()
{
    try
    {
        SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(GetNumOutputs(), 3),
                                zsp::Immediateness::Immediate);
    }
    catch (zsp::Exception const&)
    {
        // Refused and posted; the panner waits, silent, for a layout it can use.
    }
}

// The source index is ignored: unlike the planar panner, no search hint is kept per source.
void VectorBased3DPanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int)
{
    for (double& g : gains)
        g = 0.0;
    if (!isValid)
        return;
    VectorBase::AddTripletGains(triplets, localPosition, gains);
    normalizeGains(gains);
}

void VectorBased3DPanning::refuse(zsp::String const& message, unsigned long line)
{
    // Order matters: the forced update must already see isValid false to ramp the sources to
    // zeros, and nothing after the throw would run.
    isValid = false;
    forceUpdate(zsp::Immediateness::Ramped);
    throw zsp::Exception(message, zsp::SourceLineInfo("VortaVbap3DPanning", line));
}

// Turns a triangulation error into a refusal. By this point checkReferencePoint may have set
// isValid, and refuse clears it again, so Convert does not pan on a failed triangulation.
void VectorBased3DPanning::updateTriplets()
{
    try
    {
        triplets.UpdateSpeakersTriplets();
    }
    catch (zsp::QHull::Error const& e)
    {
        refuse(zsp::String("cannot triangulate the loudspeaker setup for 3-D vector-base panning: ") + e.what(), 0);
    }
}

void VectorBased3DPanning::checkReferencePoint(zsp::Point3Array const& localSpeakers)
{
    // Counts real loudspeakers only; phantoms cannot make up for a missing third one.
    if (localSpeakers.Size() <= 2)
        refuse("not enough loudspeakers for 3-D vector-base panning", 179);
    // The remaining tests include the phantoms switched on in triplets, so a flat ring can pass
    // once a zenith is inserted. The flags must therefore be stored before this check runs.
    zsp::Point3Array const all = triplets.WithPhantomSpeakers(localSpeakers);
    if (all.IsPlanar(1e-4))
        refuse("cannot build a 3-D vector-base panning as the loudspeaker setup is planar.", 189);
    if (!VectorBase::BoundingBoxHoldsOrigin(all))
    {
        zsp::String message("invalid setup for vbap : the reference position must be inside the speaker setup.");
        // The hint is left out only when both phantoms are already in use and there is none left
        // to try.
        if (!(triplets.HasPhantomZenith() && triplets.HasPhantomNadir()))
            message.Append(" Maybe try using phantom speakers.");
        refuse(message, 216);
    }
    isValid = true;
}

void VectorBased3DPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                                  zsp::Immediateness const& immediateness)
{
    // A layout refused here never reaches triplets, which keeps its former positions. A failed
    // triangulation is different: it comes after the new positions have been stored.
    checkReferencePoint(localSpeakers);
    triplets.SetLoudspeakerPositions(localSpeakers);
    updateTriplets();
    forceUpdate(immediateness);
}

void VectorBased3DPanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast requires prepared to be of this class family. The swap moves over its finished
    // triangulation, so nothing is checked or triangulated again, and prepared is left with the
    // old state.
    auto& other = static_cast<VectorBased3DPanning&>(prepared);
    std::swap(triplets, other.triplets);
    std::swap(isValid, other.isValid);
    forceUpdate(immediateness);
}

Pan::LayoutSettings VectorBased3DPanning::GetLayoutSettings() const noexcept
{
    return {triplets.HasPhantomZenith(), triplets.HasPhantomNadir(),
            static_cast<std::int32_t>(triplets.GetTriangulationMode())};
}

// Each setting is applied in its own guarded call, so a refusal caused by one does not keep the
// following ones from being stored.
void VectorBased3DPanning::SetLayoutSettings(LayoutSettings const& settings)
{
    // The flags and the mode are stored before the present layout is checked again: a refusal of
    // that layout leaves them set, and the next layout is checked with them.
    auto const refusalOfThePresentLayoutIsNoFailure = [](auto&& set) {
        try
        {
            set();
        }
        catch (zsp::Exception const&)
        {
        }
    };
    // A negative value means no mode was chosen, and the present one is kept.
    if (settings.triangulationMode >= 0)
        refusalOfThePresentLayoutIsNoFailure([&] {
            SetTriangulationMode(zsp::VbapTriplets::GetTriangulationModeName(
                static_cast<zsp::VbapTriplets::TriangulationMode>(settings.triangulationMode)));
        });
    refusalOfThePresentLayoutIsNoFailure([&] { InsertPhantomZenith(settings.phantomZenith); });
    refusalOfThePresentLayoutIsNoFailure([&] { InsertPhantomNadir(settings.phantomNadir); });
}

void VectorBased3DPanning::switchPhantom()
{
    // The check and the triangulation concern the same layout: after a refused layout, a
    // phantom that makes it acceptable puts that layout to use.
    zsp::Point3Array const& local = GetSpeakersPositions(Positioning::RelativeToListener);
    checkReferencePoint(local);
    // After a refusal triplets still holds an earlier layout, so the positions just checked have
    // to be handed over again before triangulating.
    triplets.SetLoudspeakerPositions(local);
    updateTriplets();
    forceUpdate(zsp::Immediateness::Immediate);
}

void VectorBased3DPanning::InsertPhantomZenith(bool insert)
{
    // An unchanged flag returns before any check, so repeating a setting neither re-pans nor
    // throws, even while the present layout stands refused.
    if (insert == triplets.HasPhantomZenith())
        return;
    triplets.InsertPhantomZenith(insert);
    switchPhantom();
}

void VectorBased3DPanning::InsertPhantomNadir(bool insert)
{
    if (insert == triplets.HasPhantomNadir())
        return;
    triplets.InsertPhantomNadir(insert);
    switchPhantom();
}

void VectorBased3DPanning::SetTriangulationMode(zsp::String const& mode)
{
    if (mode == triplets.GetTriangulationModeName())
        return;
    triplets.SetTriangulationMode(mode);
    // Only the triangulation is redone, not the layout check. A panner already silent after a
    // refusal therefore stays silent, since updateTriplets can clear isValid but not set it.
    updateTriplets();
    forceUpdate(zsp::Immediateness::Immediate);
}

// Failures do not leave this method as exceptions: they become a false result and a posted error
// that names the file.
bool VectorBased3DPanning::ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const& overwrite)
{
    bool written = false;
    try
    {
        written = triplets.ExportMatlabScript(file, overwrite);
    }
    catch (std::exception const&)
    {
        written = false;
    }
    zsp::String const path = file.GetFullPathName().Quoted('"');
    if (written)
        SendMessage(zsp::String("file written: ") + path);
    else
        SendError(zsp::String("Error writing: ") + path);
    return written;
}

void VectorBased3DPanning::PrintInfos(zsp::StringArray& infos) const
{
    Pan::PrintInfos(infos);
    try
    {
        // Brings the triangulation up to date before counting. It calls triplets directly instead
        // of updateTriplets, because a listing must not silence the sources through refuse.
        triplets.UpdateSpeakersTriplets();
    }
    catch (zsp::QHull::Error const&)
    {
        return; // no triangulation to list
    }
    unsigned int const count = triplets.GetNumTriplets();
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int s[3] = {0, 0, 0};
        triplets.GetTriplet(i, s);
        zsp::String line("Triplet #");
        // Indices are printed counting from one: the first triplet, holding outputs 0, 1 and 8,
        // reads "Triplet #1 : 1 2 9".
        line << zsp::String(i + 1) << " : ";
        for (unsigned int k : s)
            line << zsp::String(k + 1) << " ";
        infos.PushBack(line);
    }
}

Vbap3DPanning::Vbap3DPanning(unsigned int numInputs, unsigned int numOutputs)
    : VectorBased3DPanning(numInputs, numOutputs, Type::Vbap3D)
{
    initializeLayout();
}

Vbap3DPanning::~Vbap3DPanning() = default;

Pan* Vbap3DPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // With fewer than three outputs checkReferencePoint would refuse every layout, so a null
    // panner takes the place.
    if (numOutputs < 3)
        return NullPanning::Create(numInputs, numOutputs);
    return new Vbap3DPanning(numInputs, numOutputs);
}

void Vbap3DPanning::normalizeGains(zsp::VectorSpan<double>& gains)
{
    VectorBase::NormalizeEnergy(gains);
}

Vbip3DPanning::Vbip3DPanning(unsigned int numInputs, unsigned int numOutputs)
    : VectorBased3DPanning(numInputs, numOutputs, Type::Vbip3D)
{
    initializeLayout();
}

Vbip3DPanning::~Vbip3DPanning() = default;

Pan* Vbip3DPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs < 3)
        return NullPanning::Create(numInputs, numOutputs);
    return new Vbip3DPanning(numInputs, numOutputs);
}

void Vbip3DPanning::normalizeGains(zsp::VectorSpan<double>& gains)
{
    // Works on the gains that AddTripletGains has summed into the zeroed row, so Convert must call
    // it after them.
    VectorBase::NormalizeIntensity(gains, GetNumOutputs());
}

} // namespace Vorta
