// Layer-based amplitude panning ("lbap") for loudspeakers in horizontal rings at several
// heights. The loudspeakers are grouped into layers by elevation (a loudspeaker joins the first
// layer whose mean elevation so far lies within 3 degrees of its own); each layer pans in the
// plane with its own planar vector-base amplitude panner (its ring projected onto the
// listener's plane); a source is rendered by the two layers whose elevations surround its own,
// cross-faded with sin²/cos² weights, and the whole row is brought to unit energy.
#pragma once

#include "containers/ZspOwnedVector.h"
#include "pan/VortaAmplitudePanning.h"
#include "pan/VortaVbap2DPanning.h"

#include <memory>

namespace Vorta
{

class LayerBasedAmplitudePanning : public AmplitudePanning
{
public:
    struct Layer
    {
        zsp::Point3Array positions;          // relative to the listener
        zsp::Vector<unsigned int> speakerIndices; // output channel of each
        double elevation = 0.0;              // mean elevation, degrees
        std::unique_ptr<VectorBased2DPanning> panner;
        zsp::Vector<double> layerGains; // one per loudspeaker of the layer

        // The layer's planar panner on its ring projected to the listener's height. Throws
        // "error when building loudspeaker layer: ..." when the ring leaves the listener outside;
        // a refused layer contributes no gain.
        void InitializePanner();
    };

    // On the default three-dimensional positions.
    LayerBasedAmplitudePanning(unsigned int numInputs, unsigned int numOutputs);
    ~LayerBasedAmplitudePanning() override;

    // The source index is not used.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    // One layer within 1 degree of the horizontal plane.
    bool Is2DPanner() const override;

    unsigned long GetNumLayers() const noexcept { return layers.Size(); }
    Layer const& GetLayer(unsigned long index) const noexcept { return *layers[index]; }

    // The two layers around the elevation of the position (lower first) and their weights
    // (sin² and cos² of a cross-fade angle, summing to 1). Needs two layers or more.
    void findLayersForSource(unsigned int* layerIndices, double* weights, zsp::Point3 const& position) const;

protected:
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

    // The set of layers is the layout's table.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;
    // Rebuilds the layers from scratch, sorted by elevation once every panner is built.
    void buildSpeakerLayers(zsp::Point3Array const& localSpeakers);
    // The first layer whose mean elevation so far lies less than 3 degrees away, or −1.
    long getLayerFor(zsp::Point3 const& position) const;

private:
    // layerGains of the layer for the position (zeros without a valid panner).
    static void computeLayerGains(Layer& layer, zsp::Point3 const& position);

    zsp::OwnedVector<Layer> layers;
};

} // namespace Vorta
