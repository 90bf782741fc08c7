#pragma once
// Base of the binaural panners: one input per source, outputs 0 and 1 the left and right ear. It
// keeps a listener (position in metres, yaw in radians, head radius in metres), every source's
// position relative to the listener, and the interaural-time-difference model that turns a
// relative position into a delay per ear (ms). Every change of a source or of the listener ends
// in the subclass's UpdateSource. Threads: the owner serialises setters and processing.
#include <string>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "geometry/ZorvoDspPoint3.h"
#include "pan/VortaPan.h"

namespace legacy {
namespace Vorta {

struct HrtfPoint;
class HrtfData;

// The filtering mode (HrtfFiltering) that renders a two-ear binaural set with points and filters
// (delay and biquad cells, or FIR); -1 for a set that has nothing such a panner can render with.
int BinauralFilteringModeOf(const HrtfData& set);

// Speed of sound 343.2 m/s as milliseconds per metre.
inline constexpr double kBinauralMsPerMetre = 2.9137528;

// Sets a panner's delay within the line it was built with (5 ms for the HRTF filters, 200 ms for
// the head models): a longer delay from a set's data or an extreme radius would otherwise grow
// the line on the calling thread, up to millions of samples per ear.
inline void SetBinauralDelay(zorvodsp::Delay& line, float milliseconds, bool immediate) {
    const float bounded = milliseconds > line.GetMaxDelay() ? line.GetMaxDelay() : milliseconds;
    line.SetDelayTime(bounded, immediate);
}

// Models: 0 basic (straight paths to the ears), 1 Woodworth on the azimuth, 2 the delay stored
// with the HRTF point, 3 Woodworth on the lateral angle, 4 Woodworth times cos(elevation),
// 5 spherical head with source distance, 6 none; any other number behaves as 2. Latency modes:
// 0 fixed (1 ms around which the ears move), 1 none (only the far ear is delayed), any other
// value gives both ears 0.
struct InterauralTimeDifference {
    int model = 2;
    int latencyMode = 0;
    float headRadius = 0.0875f;  // metres

    // Left and right delays (ms) of a position relative to the listener; the point's interaural
    // delay is used by model 2 only.
    void ComputeDelays(const zorvodsp::Point3& relative, const HrtfPoint& point, float& left, float& right) const;
    // Model 2 (and unknown models) look up the set's nearest point; without a set both delays are 0.
    void ComputeDelaysFromSet(const zorvodsp::Point3& relative, const HrtfData* set, float& left, float& right) const;
    // The half interaural delay c (ms): positive for a source on the right.
    double HalfDelay(const zorvodsp::Point3& relative, float storedDelay) const;

    void SetType(int type) { model = type; }
    int GetType() const { return model; }
    int GetLatencyMode() const { return latencyMode; }
    void SetHeadRadius(float radius) { headRadius = radius; }
};

class BinauralPanning : public Pan {
public:
    BinauralPanning(int numSources, int numSpeakers);
    ~BinauralPanning() override;

    // "left", "right", "dumpout" below 0 or from numOutputs on, "" otherwise.
    zorvodsp::String GetOutputDescription(int index) const override;
    void SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool force) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    void SetListenerHeadRadius(float radius) override;
    using Pan::SetItdType;
    using Pan::SetItdLatencyMode;
    void SetItdType(const int& model) override;
    void SetItdLatencyMode(const int& mode) override;
    void UpdateListenerPosition(const zorvodsp::Point3& position) override;
    // Degrees, positive to the right.
    void SetListenerYaw(float degrees) override;
    bool SupportsOmniSpread() const override { return false; }
    bool Is2DPanner() const override { return false; }

    virtual void SetCrossfadeTime(float) {}
    virtual void SetCrossfadeShape(const std::string&) {}
    virtual void SetFirLength(const int&) {}
    // Recomputes the filters, delays and gains of source index for its relative position.
    virtual void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) = 0;

    // SetSourcePosition(i, stored position, immediate false, force true) for every source.
    void RefreshAllSources();
    const zorvodsp::Point3& GetRelativePosition(int index) const { return relative_[static_cast<size_t>(index)]; }
    const InterauralTimeDifference& GetItd() const { return itd_; }
    float GetHeadRadius() const { return headRadius_; }
    float GetListenerYaw() const { return yaw_; }

protected:
    std::vector<zorvodsp::Point3> relative_;
    zorvodsp::Point3 listener_;
    float yaw_ = 0.0f;  // radians
    float headRadius_ = 0.0875f;
    InterauralTimeDifference itd_;
};

}  // namespace Vorta
}  // namespace legacy
