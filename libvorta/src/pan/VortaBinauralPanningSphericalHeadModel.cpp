/*
 * Renders each source for two ears as a fractional delay followed by a first-order head-shadow
 * filter. A position update turns a source position into two delays and two sets of coefficients;
 * processing then only runs the voices with what was last set. Ear positions, head radius, sample
 * rate and ITD scaling are inputs to that update, so after a change they reach the sound through
 * another update. Settings of delays and filters are written alike to all voices, which is why the
 * getters can answer from the first one.
 */
#include "pan/VortaBinauralPanningSphericalHeadModel.h"

#include "pan/VortaHeadShadow.h"
#include "pan/VortaNullPanning.h"

#include "geometry/ZspGeometry.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

BinauralPanningSphericalHeadModel::DelayAndFilter::DelayAndFilter()
{
    // Allpass interpolation has unit gain at every frequency, so a fractional delay leaves the
    // treble to the head-shadow filter. Linear interpolation would dull it by an amount that
    // changes with the delay.
    delayLine.SetInterpolationMode(zsp::Delay::InterpolationMode::Allpass);
    delayLine.SetInterpolationTime(Milliseconds(30.0));
}

BinauralPanningSphericalHeadModel::BinauralPanningSphericalHeadModel(unsigned int numInputs)
    : BinauralPanning(numInputs, Type::SphericalHeadModel)
{
    voices.reserve(numInputs);
    for (unsigned int i = 0; i < numInputs; ++i)
        voices.push_back(std::make_unique<DelayAndFilterVoice>());
    // Rate and block size are pushed here because virtual calls made while the base is under
    // construction cannot reach this class, and both functions need the voices to exist.
    setSamplerate(GetSamplerate());
    setMaxBlockSize(GetMaxBlockSize());
    SetItdType(InterauralTimeDifference::Type::LarcherJot);
    storeHeadRadiusKeepingItd(GetListenerHeadRadius());
    // Must come after the radius is stored and before the updates, which measure angles from the
    // ear positions.
    placeEars();
    // Ramped then at once, so that delays and filters start at their targets.
    forceUpdate(zsp::Immediateness::Ramped);
    forceUpdate(zsp::Immediateness::Immediate);
}

BinauralPanningSphericalHeadModel::~BinauralPanningSphericalHeadModel() = default;

Pan* BinauralPanningSphericalHeadModel::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // Processing writes output channels 0 and 1 and no others, so this panner fits two outputs
    // only.
    if (numOutputs != 2)
        return new NullPanning(numInputs, numOutputs);
    return new BinauralPanningSphericalHeadModel(numInputs);
}

void BinauralPanningSphericalHeadModel::placeEars()
{
    // Centimetres to metres: 8.75 gives ears at x = −0.0875 and x = 0.0875. Call it after every
    // change of the radius, before the sources are updated.
    double const r = GetListenerHeadRadius() * 0.01;
    leftEarPosition = {-r, 0.0, 0.0};
    rightEarPosition = {r, 0.0, 0.0};
}

void BinauralPanningSphericalHeadModel::updateSourcePosition(unsigned int index, zsp::Point3 const& p,
                                                             zsp::Immediateness const& immediateness)
{
    // A NaN let through would reach the coefficients and then the filter's feedback, where it
    // would persist after the source had moved on.
    if (index >= voices.size() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return; // a position that is not finite keeps the last rendering
    double left = 0.0;
    double right = 0.0;
    getMonauralDelays(p, nullptr, left, right);
    // Both ears are scaled by the same factor, so the difference between them scales too: at 150
    // percent, 0.2 ms and 0.6 ms become 0.3 ms and 0.9 ms, and the difference grows from 0.4 to
    // 0.6 ms.
    double const scale = itdAdaptation / 100.0;
    DelayAndFilterVoice& voice = *voices[index];
    voice.left.delayLine.SetDelay(Milliseconds(left * scale), immediateness);
    voice.right.delayLine.SetDelay(Milliseconds(right * scale), immediateness);

    double const radius = GetListenerHeadRadius() * 0.01;
    double const fs = GetSamplerate();
    // The angle is taken at the head centre between the ear's axis and the source. A source on the
    // left axis gives 0 for the left ear (treble gain 2) and π for the right one (about 0.28). The
    // sample rate enters the coefficients, so they hold for this rate only.
    auto const l = HeadShadow::ShadowFilter(radius, zsp::Geometry::Angle(leftEarPosition, p), fs);
    auto const r = HeadShadow::ShadowFilter(radius, zsp::Geometry::Angle(rightEarPosition, p), fs);
    voice.left.filter.SetCoefficients(l.b0, l.b1, l.a1, immediateness);
    voice.right.filter.SetCoefficients(r.b0, r.b1, r.a1, immediateness);
}

void BinauralPanningSphericalHeadModel::SetItdAdaptation(double percent)
{
    // std::clamp hands a NaN through, because every comparison with it is false, so it has to be
    // turned away first.
    if (std::isnan(percent))
        return;
    itdAdaptation = std::clamp(percent, 50.0, 200.0);
    forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningSphericalHeadModel::SetListenerHeadRadius(double centimetres)
{
    // The order matters: the ears are placed from the stored radius, and the update reads both the
    // radius and the ears. The ITD model keeps its own radius, so the delays do not change.
    storeHeadRadiusKeepingItd(centimetres);
    placeEars();
    forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningSphericalHeadModel::SetFilterCrossFadeTime(Milliseconds const& time)
{
    // std::max(NaN, 0.0) returns its first argument, the NaN, so the lower bound of 0 would not
    // catch it.
    if (std::isnan(time.count()))
        return;
    Milliseconds const t(std::max(time.count(), 0.0));
    for (auto& v : voices)
    {
        v->left.filter.SetCrossFadeTime(t);
        v->right.filter.SetCrossFadeTime(t);
    }
}

BinauralPanning::Milliseconds BinauralPanningSphericalHeadModel::GetFilterCrossFadeTime() const
{
    // With no inputs there is no voice to ask, and front() on an empty vector is undefined, so the
    // base answers.
    return voices.empty() ? Pan::GetFilterCrossFadeTime() : voices.front()->left.filter.GetCrossFadeTime();
}

void BinauralPanningSphericalHeadModel::SetCrossFadeType(zsp::Crossfade::Type const& type)
{
    for (auto& v : voices)
    {
        v->left.filter.SetCrossFadeType(type);
        v->right.filter.SetCrossFadeType(type);
    }
}

zsp::Crossfade::Type BinauralPanningSphericalHeadModel::GetCrossFadeType() const
{
    return voices.empty() ? Pan::GetCrossFadeType() : voices.front()->left.filter.GetCrossFadeType();
}

void BinauralPanningSphericalHeadModel::SetInterpolationTime(Milliseconds const& time)
{
    // NaN is refused for the same reason as in the cross-fade time; negative times become 0.
    if (std::isnan(time.count()))
        return;
    Milliseconds const t(std::max(time.count(), 0.0));
    for (auto& v : voices)
    {
        v->left.delayLine.SetInterpolationTime(t);
        v->right.delayLine.SetInterpolationTime(t);
    }
}

BinauralPanning::Milliseconds BinauralPanningSphericalHeadModel::GetInterpolationTime() const
{
    return voices.empty() ? Pan::GetInterpolationTime() : voices.front()->left.delayLine.GetInterpolationTime();
}

void BinauralPanningSphericalHeadModel::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    for (auto& v : voices)
    {
        v->left.delayLine.SetInterpolationMode(mode);
        v->right.delayLine.SetInterpolationMode(mode);
    }
}

zsp::Delay::InterpolationMode BinauralPanningSphericalHeadModel::GetInterpolationMode() const
{
    return voices.empty() ? Pan::GetInterpolationMode() : voices.front()->left.delayLine.GetInterpolationMode();
}

void BinauralPanningSphericalHeadModel::setSamplerate(double rate)
{
    // The coefficients depend on the rate; they follow at the next position update.
    for (auto& v : voices)
        for (DelayAndFilter* ear : {&v->left, &v->right})
        {
            ear->delayLine.SetSamplerate(rate);
            ear->filter.SetSamplerate(rate);
        }
}

void BinauralPanningSphericalHeadModel::setMaxBlockSize(unsigned int maxBlockSize)
{
    // At least one sample, because runEar advances by the buffer's size: with a size of 0 its loop
    // would never end.
    unsigned int const n = std::max(maxBlockSize, 1u);
    for (auto& v : voices)
        for (DelayAndFilter* ear : {&v->left, &v->right})
        {
            ear->delayLine.SetMaxBlockSize(n);
            ear->filter.SetMaxBlockSize(n);
            ear->buffer.Resize(n);
            std::fill(ear->buffer.begin(), ear->buffer.end(), 0.0f);
        }
}

void BinauralPanningSphericalHeadModel::clearState()
{
    for (auto& v : voices)
        for (DelayAndFilter* ear : {&v->left, &v->right})
        {
            ear->delayLine.Clear();
            ear->filter.Clear();
            std::fill(ear->buffer.begin(), ear->buffer.end(), 0.0f);
        }
}

bool BinauralPanningSphericalHeadModel::isHeard(unsigned int source) const
{
    // A source that fails this test is skipped altogether, so its delays and filters do not
    // advance meanwhile.
    return isInletActive(source) && !IsSourceMuted(source);
}

void BinauralPanningSphericalHeadModel::runEar(DelayAndFilter& ear, float* out, float const* in, unsigned long n,
                                               bool adding)
{
    zsp::AudioProcessorBase::ProcessingMode const mode(adding ? zsp::AudioProcessorBase::ProcessingMode::kAdding : zsp::AudioProcessorBase::ProcessingMode::kReplacing);
    // The buffer bounds each pass, so a block longer than the announced maximum is still rendered
    // in full: 600 samples with a buffer of 256 run as 256, 256 and 88. Delay and filter carry
    // their state from piece to piece.
    unsigned long const chunk = ear.buffer.Size();
    for (unsigned long done = 0; done < n; done += chunk)
    {
        unsigned long const count = std::min(chunk, n - done);
        ear.delayLine.Process(ear.buffer.Data(), in + done, count);
        ear.filter.processBlock(out + done, ear.buffer.Data(), count, mode);
    }
}

void BinauralPanningSphericalHeadModel::Process(zsp::AudioBufferBase<float>& outputs,
                                                zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    float* const left = outputs.GetChannel(0);
    float* const right = outputs.GetChannel(1);
    // A single voice can replace the output directly, without clearing and adding. The left output
    // is written before the right ear reads the input, so outputs and inputs must not share
    // memory.
    if (voices.size() == 1)
    {
        if (!isHeard(0))
        {
            // The caller expects the block to be replaced, so silence has to be written out.
            std::fill_n(left, n, 0.0f);
            std::fill_n(right, n, 0.0f);
            return;
        }
        runEar(voices[0]->left, left, inputs.GetChannel(0), n, false);
        runEar(voices[0]->right, right, inputs.GetChannel(0), n, false);
        return;
    }
    // Several voices sum into the output, which therefore has to start at zero.
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
    ProcessAdding(outputs, inputs);
}

void BinauralPanningSphericalHeadModel::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                                      zsp::AudioBufferBase<float> const& inputs)
{
    // The output's length sets the block, so the inputs need at least as many samples and one
    // channel per voice. What the output already holds is kept.
    unsigned long const n = outputs.GetNumSamples();
    for (unsigned int s = 0; s < voices.size(); ++s)
    {
        if (!isHeard(s))
            continue;
        runEar(voices[s]->left, outputs.GetChannel(0), inputs.GetChannel(s), n, true);
        runEar(voices[s]->right, outputs.GetChannel(1), inputs.GetChannel(s), n, true);
    }
}

} // namespace Vorta
