// The base of the binaural panners: N mono sources to the two ears of a listener on headphones.
// It holds what they share (the ITD settings, the listener's head radius, the outlet texts and
// the HRTF processing modes). No locks: the owner runs setters and processing on one thread at a
// time (the audio thread at block starts while audio runs).
#pragma once

#include "pan/VortaInterauralTimeDifference.h"
#include "pan/VortaPan.h"

#include "dsp/ZspFir.h"

#include <cstdint>

namespace Vorta
{

class HrtfData;

class BinauralPanning : public Pan
{
public:
    // How an HRTF filter stage processes its signal.
    enum class ProcessingMode : std::int32_t
    {
        FirFiltering = 0,    // cross-faded FIR filter (sets of filter type FIR)
        BiquadFiltering = 1, // cross-faded biquad cascade (sets of filter type BiquadCells)
        PassThrough = 2,     // the input copied or added unchanged
    };

    // numSources inputs, two outputs; ITD "measurement", "fixedlatency", head radius 8.75 cm.
    BinauralPanning(unsigned int numSources, Type const& type);
    ~BinauralPanning() override;

    // "left", "right", "dumpout"; "2 channels (left / right)" for outlet 0 on a multichannel cord.
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    // Stored as max(cm, 1) (NaN gives 1), here and in the ITD settings; heard at each source's
    // next position update.
    void SetListenerHeadRadius(double centimetres) override;
    double GetListenerHeadRadius() const override;

    // A new value is stored and every source re-evaluated, ramped; the latency mode also
    // notifies the latency listeners. An unchanged value does nothing.
    using Pan::SetItdType;
    using Pan::SetItdLatencyMode;
    void SetItdType(InterauralTimeDifference::Type const& type) override;
    InterauralTimeDifference::Type GetItdType() const override;
    void SetItdLatencyMode(InterauralTimeDifference::LatencyMode const& mode) override;
    InterauralTimeDifference::LatencyMode GetItdLatencyMode() const override;

    // Nothing here; the panners with FIR filters apply it.
    virtual void SetFIRFiltersImplementationMethod(zsp::Fir::Implementation const& method);

    // While the panner holds the built-in HRTF set, the tables of its present rate (the 48 kHz
    // ones at 48000 Hz), those that "kemar" loads at that rate: for hosts that build the panner
    // before they set its rate. Nothing is posted. Nothing here; the panners with HRTF sets
    // override it. Allocates; not on the audio thread.
    virtual void MatchBuiltInSetToRate() {}

protected:
    // After a set is installed: `loaded`, then the warnings for a set made at another rate and for
    // one too long to render in real time for this panner's sources at its rate.
    void postSetInstalled(zsp::String const& loaded, HrtfData const& set) const;
    void getMonauralDelays(zsp::Point3 const& point, Hrtf const* set, double& left, double& right) const
    {
        m_itd.GetMonauralDelays(point, set, left, right);
    }
    InterauralTimeDifference const& itdSettings() const noexcept { return m_itd; }
    // Whether `set` is the built-in set with the tables of another rate than the panner's.
    bool holdsBuiltInSetOfAnotherRate(HrtfData const* set) const noexcept;
    // The listener's radius alone, clamped as above; the ITD model keeps its own (the analytic
    // head models move their ears and filters with it, not their ear delays).
    void storeHeadRadiusKeepingItd(double centimetres) noexcept;
    // The listener's radius as given (the caller bounds it); the ITD model keeps its own.
    void storeHeadRadiusAsGiven(double centimetres) noexcept { m_headRadius = centimetres; }

private:
    InterauralTimeDifference m_itd;
    double m_headRadius = 8.75; // cm
};

} // namespace Vorta
