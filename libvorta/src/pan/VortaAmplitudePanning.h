// The base of the panners that render by gains alone: one gain per source and loudspeaker, the
// audio processing being a ramped gain matrix. A concrete panner supplies its panning law,
// Convert (a position relative to the listener to one gain per output); this class turns
// geometry changes into gain rows, widens sources by their spread (the law summed over a fan of
// nearby directions, rescaled to the unspread energy), applies divergence (the spread growing
// to 100 as a source comes inside a radius around the listener), mutes sources and ramps gain
// changes over the interpolation time.
//
// Subclasses implement Convert, usually override updateSpeakerPositions (rebuild their speaker
// state, then forceUpdate) and Is2DPanner, and end their constructors by computing the gains
// (SetLoudspeakerPositions, initializeWithDefaultSpeakersPositions or forceUpdate): the matrix
// starts at zero.
#pragma once

#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"
#include "dsp/ZspSignalMatrix.h"
#include "pan/VortaPan.h"

#include <cstdint>

namespace Vorta
{

class AmplitudePanning : public Pan
{
public:
    static constexpr Milliseconds MaxInterpolationTime{30000.0};

    AmplitudePanning(unsigned int numInputs, unsigned int numOutputs, Type const& type);
    ~AmplitudePanning() override;

    // The gain matrix's Process and ProcessAdding.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    // The gain ramp: clamped to 0 .. MaxInterpolationTime (30 ms at creation).
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;

    bool SupportsOmniSpread() const override { return true; }
    // Clamped to 0 .. 100; an unchanged value recomputes nothing.
    void SetOmniSpreadFactor(unsigned int source, double factor, zsp::Immediateness const& immediateness) override;
    double GetOmniSpreadFactor(unsigned int source) const override;
    // Recomputes every source when the law changes.
    void SetSpreadLaw(Spread::Law const& law, zsp::Immediateness const& immediateness) override;
    Spread::Law GetSpreadLaw() const override { return spreadLaw; }

    // A move writes the source's pending gain row from the panning law alone (conversion, spread,
    // divergence, mute: functions of the position and the source's settings), and the matrix
    // ramps to the last row written: a later move of the same source overwrites it whole.
    bool LastSourceMoveWins() const noexcept override { return true; }

    // False for "laap" and "knn".
    bool SupportsDivergence() const override;
    void SetDivergence(unsigned int source, bool on, zsp::Immediateness const& immediateness) override;
    bool GetDivergence(unsigned int source) const override;
    // At least 0.1 m.
    void SetRadiusForDivergence(unsigned int source, double radius, zsp::Immediateness const& immediateness) override;
    double GetRadiusForDivergence(unsigned int source) const override;

    // The gains handed to the matrix (pending, current at the end of the running ramp period).
    double GetPendingGain(unsigned int source, unsigned int output) const noexcept
    {
        return gains.GetPendingGain(source, output);
    }
    double GetCurrentGain(unsigned int source, unsigned int output) const noexcept
    {
        return gains.GetCurrentGain(source, output);
    }
    zsp::SignalMatrix const& GetGainMatrix() const noexcept { return gains; }

    // The panning law: writes all (number of outputs) gains for a source at that position
    // relative to the listener. A pure function of its arguments and the panner's speaker state
    // (it is called many times per update with rotated or shifted positions); never touches the
    // gain matrix.
    virtual void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& row, unsigned int source) = 0;

protected:
    // Muted: zeros. Otherwise Convert, or the spread of the source (Convert alone for spread 0
    // and for "knn"), then divergence; the row goes to the matrix at once or ramped.
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;

    // Overwrite the span with the spread gains of a source at p with spread s.
    void applySpread2D(zsp::Point3 const& p, double s, zsp::VectorSpan<double>& row, unsigned int source);
    void applySpread3D(zsp::Point3 const& p, double s, zsp::VectorSpan<double>& row, unsigned int source);
    // Overwrites the span when the source's divergence is on and it is inside its radius.
    void applyDivergence(zsp::Point3 const& p, double s, zsp::VectorSpan<double>& row, unsigned int source);

    zsp::SignalMatrix gains;
    zsp::Vector<double> omniSpreadFactors;
    zsp::Vector<std::int16_t> divergence;
    zsp::Vector<double> radiusForDivergence;
    zsp::Vector<double> workGains;
    Spread::Law spreadLaw = Spread::DefaultLaw;

private:
    // row += Convert(q) (through workGains).
    void addConverted(zsp::Point3 const& q, zsp::VectorSpan<double>& row, unsigned int source, double weight);
};

} // namespace Vorta
