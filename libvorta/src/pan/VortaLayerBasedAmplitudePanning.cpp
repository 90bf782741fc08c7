/*
 * Groups loudspeakers into elevation layers, gives each layer a planar panner, and blends the two
 * layers around a source. A new layout goes through grouping, final mean elevations, panner set-up
 * and sorting, in that order, before the sources are updated. For each source Convert picks two
 * layers and their weights, has each layer fill its own layerGains, copies these to the output
 * channels through speakerIndices and normalises the row. The layerGains are scratch space shared
 * by all sources, so conversions on one object must not overlap.
 */
#include "pan/VortaLayerBasedAmplitudePanning.h"

#include "common/ZspExceptions.h"
#include "pan/VortaVectorBaseGains.h"
#include "utils/VortaSpeakers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Vorta
{

namespace
{

// Also used on layers that are still being filled, where the mean moves with each loudspeaker
// added.
double meanElevation(zsp::Point3Array const& positions)
{
    double sum = 0.0;
    for (zsp::Point3 const& p : positions)
        sum += p.GetNavigationalElevation();
    return positions.IsEmpty() ? 0.0 : sum / static_cast<double>(positions.Size());
}

} // namespace

// ---- Layer ----

void LayerBasedAmplitudePanning::Layer::InitializePanner()
{
    unsigned int const n = static_cast<unsigned int>(positions.Size());
    // Sized first: a refused layer is still read (as silence) by later conversions.
    layerGains.Resize(n);
    for (double& g : layerGains)
        g = 0.0;

    std::unique_ptr<Pan> made(Pan::Create(1, n, Type::Vbap2D, DefaultSubType));
    // The factory returns the base type. Ownership moves to panner only if the cast succeeds;
    // otherwise made deletes the object and the layer stays silent.
    if (auto* planar = dynamic_cast<VectorBased2DPanning*>(made.get()))
    {
        made.release();
        panner.reset(planar);
    }
    else
    {
        panner.reset();
    }
    // A layer with one loudspeaker keeps the panner as created, since there is no ring to set.
    if (n < 2 || panner == nullptr)
        return;

    // The projection works on a copy because positions must keep its heights: the layer's mean
    // elevation is computed from it.
    zsp::Point3Array ring = positions;
    for (zsp::Point3& p : ring)
        p.z = 0.0;
    try
    {
        panner->SetLoudspeakerPositions(ring, zsp::Immediateness::Immediate);
    }
    catch (zsp::Exception const& e)
    {
        // The planar panner kept the ring it had; it must not speak for this layer.
        bool const outside = zsp::String(e.what()).Contains("the reference position must be");
        // Without a panner, computeLayerGains leaves this layer at zero. The kind of failure is
        // recognised by its message text, so a change of wording in the planar panner would send
        // it to the general rethrow below.
        panner.reset();
        if (outside)
            throw zsp::Exception("error when building loudspeaker layer: the reference position must be 'inside' the "
                                 "loudspeaker setup.",
                                 zsp::SourceLineInfo("VortaLayerBasedAmplitudePanning", 82));
        throw zsp::Exception(e, zsp::SourceLineInfo("VortaLayerBasedAmplitudePanning", 86));
    }
}

// ---- LayerBasedAmplitudePanning ----

LayerBasedAmplitudePanning::LayerBasedAmplitudePanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::Lbap)
{
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, 3), zsp::Immediateness::Immediate);
}

LayerBasedAmplitudePanning::~LayerBasedAmplitudePanning() = default;

bool LayerBasedAmplitudePanning::Is2DPanner() const
{
    // The mean decides, not each loudspeaker: elevations 1.4 and -1.4 share a layer with mean 0
    // and count as planar.
    return layers.Size() == 1 && std::fabs(layers[0]->elevation) <= 1.0;
}

void LayerBasedAmplitudePanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                                        zsp::Immediateness const& immediateness)
{
    buildSpeakerLayers(localSpeakers);
    forceUpdate(immediateness);
}

void LayerBasedAmplitudePanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast is unchecked, so prepared must be of this class; it takes over the old layers.
    std::swap(layers, static_cast<LayerBasedAmplitudePanning&>(prepared).layers);
    forceUpdate(immediateness);
}

long LayerBasedAmplitudePanning::getLayerFor(zsp::Point3 const& position) const
{
    double const e = position.GetNavigationalElevation();
    for (unsigned long i = 0; i < layers.Size(); ++i)
    {
        Layer const& layer = *layers[i];
        if (layer.positions.IsEmpty())
            continue;
        // The mean is recomputed here because elevation is not set until grouping ends. The result
        // depends on order: 0, 2.5, 5 gives {0, 2.5} and {5}, while 2.5, 5, 0 gives {2.5, 5} and
        // {0}.
        if (std::fabs(e - meanElevation(layer.positions)) < 3.0)
            return static_cast<long>(i);
    }
    return -1;
}

void LayerBasedAmplitudePanning::buildSpeakerLayers(zsp::Point3Array const& localSpeakers)
{
    layers.DeleteAllElements();
    layers.Clear();
    if (GetNumOutputs() == 0)
        return;

    for (unsigned int i = 0; i < localSpeakers.Size(); ++i)
    {
        long found = getLayerFor(localSpeakers[i]);
        if (found < 0)
        {
            layers.PushBack(new Layer());
            found = static_cast<long>(layers.Size() - 1);
        }
        Layer& layer = *layers[static_cast<unsigned long>(found)];
        layer.positions.PushBack(localSpeakers[i]);
        // Kept parallel to positions, so entry k of layerGains belongs to channel
        // speakerIndices[k].
        layer.speakerIndices.PushBack(i);
    }
    for (Layer* layer : layers)
        layer->elevation = meanElevation(layer->positions);
    // If one layer throws, those after it still have no panner and an empty layerGains.
    for (Layer* layer : layers)
        layer->InitializePanner();
    // findLayersForSource relies on ascending elevations. Only pointers move, so each layer keeps
    // its channel indices.
    std::stable_sort(layers.begin(), layers.end(),
                     [](Layer const* a, Layer const* b) { return a->elevation < b->elevation; });
}

void LayerBasedAmplitudePanning::findLayersForSource(unsigned int* layerIndices, double* weights,
                                                     zsp::Point3 const& position) const
{
    // With a single layer, last - 1 and lower + 1 would leave the valid range; Convert handles
    // that case itself.
    auto const last = static_cast<unsigned int>(layers.Size() - 1);
    double const e = position.GetNavigationalElevation();
    unsigned int lower = 0;
    if (e <= layers[0]->elevation)
        lower = 0;
    else if (e >= layers[last]->elevation)
        lower = last - 1;
    else
        for (unsigned int i = 0; i < last; ++i)
            if (e >= layers[i]->elevation)
                lower = i;
    double const eLow = layers[lower]->elevation;
    double const eHigh = layers[lower + 1]->elevation;
    // For layers at 0 and 45 degrees, a source at 10 gets an angle of 70 degrees and weights of
    // about 0.883 and 0.117. Sources outside the pair give all their weight to the nearer layer,
    // and those two tests also keep the division away from equal elevations.
    double angle = 0.0;
    if (e <= eLow)
        angle = std::numbers::pi / 2.0;
    else if (e >= eHigh)
        angle = 0.0;
    else
        angle = (1.0 - (e - eLow) / (eHigh - eLow)) * std::numbers::pi / 2.0;
    layerIndices[0] = lower;
    layerIndices[1] = lower + 1;
    weights[0] = std::sin(angle) * std::sin(angle);
    weights[1] = std::cos(angle) * std::cos(angle);
}

void LayerBasedAmplitudePanning::computeLayerGains(Layer& layer, zsp::Point3 const& position)
{
    // Cleared before the early return, so that a layer without a panner doesn't repeat the
    // previous source's gains.
    for (double& g : layer.layerGains)
        g = 0.0;
    if (layer.panner == nullptr || !layer.panner->IsValid())
        return;
    zsp::VectorSpan<double> span(layer.layerGains);
    layer.panner->addGains(position, span);
    layer.panner->normalizeGains(span);
}

void LayerBasedAmplitudePanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains,
                                         unsigned int)
{
    for (double& g : gains)
        g = 0.0;
    if (GetNumOutputs() == 0)
        return;
    if (GetNumOutputs() == 1)
    {
        gains[0] = 1.0;
        return;
    }
    if (layers.IsEmpty())
        return;

    auto scatter = [&gains](Layer const& layer, double weight) {
        // The sizes differ for a layer whose set-up was never reached: it has channels but no
        // gains. Plain assignment is enough below because each channel belongs to one layer.
        unsigned long const count = std::min(layer.speakerIndices.Size(), layer.layerGains.Size());
        for (unsigned long k = 0; k < count; ++k)
            gains[layer.speakerIndices[k]] = weight * layer.layerGains[k];
    };
    if (layers.Size() == 1)
    {
        computeLayerGains(*layers[0], localPosition);
        scatter(*layers[0], 1.0);
    }
    else
    {
        unsigned int chosen[2];
        double weights[2];
        findLayersForSource(chosen, weights, localPosition);
        for (int k = 0; k < 2; ++k)
        {
            computeLayerGains(*layers[chosen[k]], localPosition);
            scatter(*layers[chosen[k]], weights[k]);
        }
    }

    // The weights sum to 1 in amplitude, not in energy: two layers at 0.5 each have energy 0.5,
    // and this step raises them to 1/√2.
    VectorBase::NormalizeEnergy(gains);
}

} // namespace Vorta
