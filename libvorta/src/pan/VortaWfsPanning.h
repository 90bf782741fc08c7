// The "wfs" panner: hands the panner interface (source positions relative to the listener,
// interpolation, ramp and delay settings, set loading) to a wave-field-synthesis renderer and
// lets it render. The renderer's data come from the WFS filter set it loads; the panner's own
// loudspeaker layout is not used.
//
// Threads: as every panner. LoadWfsFrom reads on the calling thread; the reverberation engine
// reads sets off the audio thread with PrepareWfsLoad and installs them between blocks with
// InstallWfsLoad.
#pragma once

#include "pan/VortaPan.h"
#include "wfs/WFSProcessor.h"

#include <memory>

namespace Vorta
{

class WfsPanning : public Pan
{
public:
    WfsPanning(unsigned int numInputs, unsigned int numOutputs);
    ~WfsPanning() override;

    // A WFS panner from 8 outputs up, else a null panner.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    // Renders into the panner's own buffer, then adds it to the outputs.
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode) override;
    zsp::Delay::InterpolationMode GetInterpolationMode() const override;
    void SetRampTime(Milliseconds const& time) override;
    Milliseconds GetRampTime() const override;
    // The base's with the longest delay line of a source, and its directivity filters.
    Milliseconds GetSourceSettlingTime() const override;
    void SetDelayMode(zsp::GenericTapOutMode const& mode) override;
    zsp::GenericTapOutMode GetDelayMode() const override;
    // Percent (the renderer clamps to [0, 200]).
    void SetDelayScalingForWfs(double factor) override;

    // An empty path loads nothing and answers true. A path naming no file is tried relocated;
    // still none throws NoSuchFile. Otherwise the renderer loads it (its errors pass through)
    // and every source is placed again, ramped.
    bool LoadWfsFrom(zsp::File const& file) override;

    // The reading half of LoadWfsFrom, on any thread: null for an empty path. Throws as
    // LoadWfsFrom does; a set of another speaker count comes back with its error text.
    std::unique_ptr<wfs::WFSProcessor::PreparedLoad> PrepareWfsLoad(zsp::File const& file) const;
    // Between blocks: installs the set and places every source again, ramped.
    void InstallWfsLoad(wfs::WFSProcessor::PreparedLoad& load);

    wfs::WFSProcessor& GetProcessor() noexcept { return processor; }
    wfs::WFSProcessor const& GetProcessor() const noexcept { return processor; }

    // The cross-fading taps ("xdelay") take again the delays they hold; the gliding ones
    // ("vdelay") read at the delay a glide reached (see Pan).
    bool RendersSourceAgainAsItIs(unsigned int) const noexcept override
    {
        return GetDelayMode() == zsp::GenericTapOutMode::XDelay;
    }

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    // Always ramped, whatever the caller asks: WFS moves never jump.
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;

public:
    // The existing file for a path (relocated when needed); throws NoSuchFile when none.
    static zsp::File ResolveWfsFile(zsp::File const& file);

private:
    wfs::WFSProcessor processor;
    zsp::AudioBuffer<float> work;
    zsp::AudioBufferReference<float> workView;
    zsp::AudioBufferReference<float> inputView;
};

} // namespace Vorta
