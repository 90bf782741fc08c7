#include "hoa/VortaNFCHoaPanning.h"

#include "hoa/VortaHoaHelper.h"
#include "math/ZspArray.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <sstream>

namespace Vorta
{

namespace
{
constexpr unsigned int kInitialHoaFrames = 512;

unsigned int componentsOf(unsigned int order, unsigned int dimension)
{
    return zsp::SphericalHarmonic::OrderToNumberOfComponents(order, dimension);
}

// The components of order i: one for order 0, then 2 (2-D) or 2i+1 (3-D), in component order.
unsigned int firstComponent(unsigned int i, unsigned int dimension)
{
    return dimension == 2 ? (i == 0 ? 0 : 2 * i - 1) : i * i;
}
unsigned int numComponents(unsigned int i, unsigned int dimension)
{
    return i == 0 ? 1 : dimension == 2 ? 2 : 2 * i + 1;
}

void resizeFrames(zsp::AudioBuffer<float>& buffer, unsigned int frames)
{
    if (buffer.GetNumSamples() != frames)
        buffer.Resize(buffer.GetNumChannels(), frames);
}
} // namespace

// ---- one source ----

NFCHoaPanningOneSource::NFCHoaPanningOneSource(unsigned int order_, unsigned int dimension_)
    : zsp::AudioProcessorWithOscInAudioInterrupt(1, componentsOf(order_, dimension_)),
      order(order_),
      dimension(dimension_),
      scaledInput(1, kInitialHoaFrames),
      filterBank(std::make_unique<NFCHoaFilterBank>(order_)),
      highPassBank(std::make_unique<NFCHoaHighPassFilterBank>(order_, dimension_)),
      matrix(order_ + 1, componentsOf(order_, dimension_)),
      encodingGains(componentsOf(order_, dimension_)),
      filtered(order_ + 1, kInitialHoaFrames),
      highPassInput(order_ + 1, kInitialHoaFrames),
      highPassOutput(order_ + 1, kInitialHoaFrames),
      highPassWeight(order_ + 1),
      directWeight(order_ + 1)
{
    unsigned int const m = componentsOf(order, dimension);
    Pan::Type const type = dimension == 2 ? Pan::Type::Hoa2D : Pan::Type::Hoa3D;
    std::unique_ptr<Pan> made(Pan::Create(1, m, type, Pan::DefaultSubType));
    if (auto* hoa = dynamic_cast<HoaPanning*>(made.get()))
    {
        made.release();
        encoder.reset(hoa);
    }
    else
        throw zsp::Exception("no HOA encoder for " + zsp::String(m) + " components", ZSP_HERE);
    matrix.SetGains(0.0, zsp::Immediateness::Immediate);
    addSubProcessor(matrix);
    addSubProcessor(*encoder);
    addSubProcessor(*filterBank);
    addSubProcessor(*highPassBank);
    addSubProcessor(highPassWeight);
    addSubProcessor(directWeight);
    SetNumInputsAndOutputs(1, m);
}

NFCHoaPanningOneSource::~NFCHoaPanningOneSource() = default;

double NFCHoaPanningOneSource::GetSourceDistance() const noexcept
{
    return order == 0 ? 1.0 : filterBank->GetModel(1).sourceDistance;
}

double NFCHoaPanningOneSource::GetSpeakerRadius() const noexcept
{
    return order == 0 ? 1.0 : filterBank->GetModel(1).speakerRadius;
}

double NFCHoaPanningOneSource::GetHighPassWeightTarget() const noexcept
{
    if (order == 0)
        return 0.0;
    double const d = GetSourceDistance();
    double const r = GetSpeakerRadius();
    return r >= d ? 1.0 - d / r : 0.0;
}

void NFCHoaPanningOneSource::updateWeights(zsp::Immediateness const& immediateness)
{
    double const w = GetHighPassWeightTarget();
    // Most moves keep the weights (a source outside the loudspeakers has w = 0): they are left
    // alone rather than restarted, which a move would otherwise pay for in 2 (L + 1) glides.
    if (highPassWeight.RestsAt(w) && directWeight.RestsAt(1.0 - w))
        return;
    highPassWeight.SetValue(w, immediateness);
    directWeight.SetValue(1.0 - w, immediateness);
}

void NFCHoaPanningOneSource::SetSourcePosition(zsp::Point3 const& position, zsp::Immediateness const& immediateness)
{
    double const d = NFCHoa::ClampDistance(position.Length());
    for (unsigned int n = 1; n <= order; ++n)
        filterBank->GetModel(n).setSourceDistance(d);
    filterBank->updateFilters(immediateness);
    if (useHighPass)
        updateHighPasses(d, immediateness);
    else
        highPassChange = immediateness; // designed when the high-passes are switched on
    encoder->GetEncodingVector().GetRealSphericalHarmonics(encodingGains, position);
    for (unsigned int i = 0; i <= order; ++i)
        for (unsigned int c = 0; c < numComponents(i, dimension); ++c)
        {
            unsigned int const k = firstComponent(i, dimension) + c;
            matrix.SetGain(i, k, encodingGains[k], immediateness);
        }
    updateWeights(immediateness);
}

void NFCHoaPanningOneSource::updateHighPasses(double distance, zsp::Immediateness const& immediateness)
{
    for (unsigned int n = 1; n <= order; ++n)
    {
        NFCHoaHighPass& highPass = highPassBank->GetHighPass(n);
        if (!NFCHoa::SameDistance(highPass.distance, distance))
        {
            highPass.distance = distance;
            highPass.updateTaps(NFCHoa::HighPassCutoff(n, dimension, distance), immediateness);
        }
    }
}

void NFCHoaPanningOneSource::SetUseHighPass(bool use)
{
    if (use && !useHighPass && order > 0)
        updateHighPasses(GetSourceDistance(), highPassChange);
    useHighPass = use;
}

void NFCHoaPanningOneSource::SetSpeakerRadius(double radius)
{
    for (unsigned int n = 1; n <= order; ++n)
        filterBank->GetModel(n).setSpeakerRadius(radius);
    filterBank->updateFilters(zsp::Immediateness::Ramped);
    updateWeights(zsp::Immediateness::Ramped);
}

void NFCHoaPanningOneSource::setMaxBlockSize(unsigned int maxBlockSize)
{
    for (zsp::AudioBuffer<float>* buffer : {&scaledInput, &filtered, &highPassInput, &highPassOutput})
        resizeFrames(*buffer, maxBlockSize);
}

void NFCHoaPanningOneSource::process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs,
                                     bool adding)
{
    if (!isInletActive(0))
        return;
    unsigned long const frames = inputs.GetNumSamples();
    if (frames != GetMaxBlockSize())
        SetMaxBlockSize(static_cast<unsigned int>(frames));
    float const* in = inputs.GetChannel(0);
    zsp::Array::Mul(scaledInput.GetChannel(0), in, 0.25f, frames);
    if (filterBank->IsInletActive(0))
        filterBank->Process(filtered, scaledInput);
    if (useHighPass)
    {
        highPassWeight.Process(highPassInput, filtered);
        directWeight.Process(filtered, filtered);
        highPassBank->Process(highPassOutput, highPassInput);
        for (unsigned int c = 0; c <= order; ++c)
            zsp::Array::Add(filtered.GetChannel(c), highPassOutput.GetChannel(c), frames);
    }
    for (unsigned int c = 0; c <= order; ++c)
        zsp::Array::Mul(filtered.GetChannel(c), 4.0f, frames);
    if (adding)
        matrix.ProcessAdding(outputs, filtered);
    else
        matrix.Process(outputs, filtered);
}

void NFCHoaPanningOneSource::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    process(outputs, inputs, false);
}

void NFCHoaPanningOneSource::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                           zsp::AudioBufferBase<float> const& inputs)
{
    process(outputs, inputs, true);
}

// ---- the panner ----

NFCHoaPanning::NFCHoaPanning(unsigned int numSources, unsigned int numSpeakers, unsigned int order,
                             unsigned int dimension_)
    : Pan(numSources, numSpeakers, dimension_ == 2 ? Type::NfcHoa2D : Type::NfcHoa3D), dimension(dimension_)
{
    SetNumInputsAndOutputs(numSources, numSpeakers);
    sources.reserve(numSources);
    for (unsigned int i = 0; i < numSources; ++i)
    {
        sources.push_back(std::make_unique<NFCHoaPanningOneSource>(order, dimension));
        sources.back()->Configure(GetSamplerate(), GetMaxBlockSize(), true);
    }
    for (auto const& source : sources)
        source->SetSpeakerRadius(1.0);
    sourceInput.Resize(1, GetMaxBlockSize());
}

NFCHoaPanning::~NFCHoaPanning() = default;

void NFCHoaPanning::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                         zsp::Immediateness const& immediateness)
{
    sources[index]->SetSourcePosition(localPosition, immediateness);
}

void NFCHoaPanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const frames = inputs.GetNumSamples();
    unsigned int const n = std::min<unsigned int>(static_cast<unsigned int>(sources.size()), inputs.GetNumChannels());
    for (unsigned int i = 0; i < n; ++i)
    {
        if (!isInletActive(i) || IsSourceMuted(i))
            continue;
        if (sourceInput.GetNumSamples() != frames)
            sourceInput.Resize(1, frames);
        sourceInput.SetChannel(0, const_cast<float*>(inputs.GetChannel(i)));
        sources[i]->ProcessAdding(outputs, sourceInput);
    }
}

void NFCHoaPanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    outputs.Zero();
    ProcessAdding(outputs, inputs);
}

void NFCHoaPanning::setSamplerate(double samplerate)
{
    for (auto const& source : sources)
        source->SetSamplerate(samplerate);
}

void NFCHoaPanning::setMaxBlockSize(unsigned int maxBlockSize)
{
    for (auto const& source : sources)
        source->SetMaxBlockSize(maxBlockSize);
}

void NFCHoaPanning::GatherForFirstBlock() noexcept
{
    for (auto const& source : sources)
        source->GetMatrix().GatherCells();
}

void NFCHoaPanning::clearState()
{
    for (auto const& source : sources)
        source->Clear();
}

void NFCHoaPanning::SetInterpolationTime(Milliseconds const& time)
{
    for (auto const& source : sources)
    {
        source->GetMatrix().SetRampTime(time);
        source->GetHighPassWeight().SetTimeConstant(time);
        source->GetDirectWeight().SetTimeConstant(time);
    }
}

Pan::Milliseconds NFCHoaPanning::GetInterpolationTime() const
{
    return sources.empty() ? Pan::GetInterpolationTime() : sources.front()->GetMatrix().GetRampTime();
}

zsp::SphericalHarmonic::Norm NFCHoaPanning::GetEncodingNormalization() const
{
    return sources.empty() ? Pan::GetEncodingNormalization() : sources.front()->GetEncoder().GetEncodingNormalization();
}

void NFCHoaPanning::reencodeSources() { forceUpdate(zsp::Immediateness::Ramped); }

void NFCHoaPanning::SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm)
{
    HoaHelper::EnsureValidNormalization(norm, dimension);
    bool changed = false;
    for (auto const& source : sources)
        if (source->GetEncoder().GetEncodingNormalization() != norm)
        {
            source->GetEncoder().SetEncodingNormalization(norm);
            changed = true;
        }
    if (changed)
        reencodeSources();
}

void NFCHoaPanning::UseHighPassFiltersForNFC(bool use)
{
    for (auto const& source : sources)
        source->SetUseHighPass(use);
}

bool NFCHoaPanning::IsUsingHighPassFiltersForNFC() const
{
    return sources.empty() ? Pan::IsUsingHighPassFiltersForNFC() : sources.front()->IsUsingHighPass();
}

void NFCHoaPanning::SetSpeakersRadiusForNFCFilters(double metres)
{
    for (auto const& source : sources)
        source->SetSpeakerRadius(metres);
}

void NFCHoaPanning::SetHoaComputationMode(HoaEncodingMode const& mode)
{
    for (auto const& source : sources)
        source->GetEncoder().SetHoaComputationMode(mode);
    reencodeSources();
}

void NFCHoaPanning::SetHoaComputationMode(zsp::String const& mode)
{
    SetHoaComputationMode(HoaEncodingVector::GetMode(mode));
}

unsigned int NFCHoaPanning::GetHoaOrder() const
{
    return sources.empty() ? zsp::SphericalHarmonic::NumberOfComponentsToOrder(GetNumOutputs(), dimension)
                           : sources.front()->GetOrder();
}

HoaEncodingInfos NFCHoaPanning::GetHoaEncodingInfos() const
{
    if (sources.empty())
        return Pan::GetHoaEncodingInfos();
    NFCHoaPanningOneSource const& first = *sources.front();
    HoaEncodingInfos infos;
    infos.order = first.GetEncoder().GetHoaOrder();
    infos.normalization = first.GetEncoder().GetEncodingNormalization();
    infos.nfcCompensation = true;
    infos.nfcHighPass = first.IsUsingHighPass();
    infos.nfcSpeakersRadius = first.GetSpeakerRadius();
    infos.computationMode = first.GetEncoder().GetEncodingVector().GetMode();
    return infos;
}

void NFCHoaPanning::PrintInfos(zsp::StringArray& infos) const
{
    infos.Clear();
    std::ostringstream text;
    GetHoaEncodingInfos().Print(text);
    for (zsp::String const& line : zsp::StringArray::SplitString(text, "\n", false))
        if (line.IsNotEmpty())
            infos.PushBack(line);
}

zsp::String NFCHoaPanning::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    if (cord.IsMultichannel())
        return index == 0 ? "output - " + HoaHelper::getHoaDescription(GetHoaOrder(), dimension,
                                                                         zsp::SphericalHarmonic::Sorting::ACN)
                          : zsp::String("dumpout");
    if (cord.value == zsp::PatchCordType::kOneCordPerChannel && index >= 0 &&
        static_cast<unsigned int>(index) < GetNumOutputs())
        return HoaHelper::GetOutletDescription(index, dimension, cord);
    return "dumpout";
}

NFCHoaPanning3D::NFCHoaPanning3D(unsigned int numSources, unsigned int numSpeakers)
    : NFCHoaPanning(numSources, numSpeakers, zsp::SphericalHarmonic::NumberOfComponentsToOrder(numSpeakers, 3), 3)
{
}

NFCHoaPanning3D::~NFCHoaPanning3D() = default;

Pan* NFCHoaPanning3D::Create(unsigned int numSources, unsigned int numSpeakers)
{
    if (numSpeakers == 0 || !HoaHelper::FitsOrder3D(numSpeakers))
        return NullPanning::Create(numSources, numSpeakers);
    return new NFCHoaPanning3D(numSources, numSpeakers);
}

NFCHoaPanning2D::NFCHoaPanning2D(unsigned int numSources, unsigned int numSpeakers)
    : NFCHoaPanning(numSources, numSpeakers, zsp::SphericalHarmonic::NumberOfComponentsToOrder(numSpeakers, 2), 2)
{
}

NFCHoaPanning2D::~NFCHoaPanning2D() = default;

Pan* NFCHoaPanning2D::Create(unsigned int numSources, unsigned int numSpeakers)
{
    if (numSpeakers == 0 || !HoaHelper::FitsOrder2D(numSpeakers))
        return NullPanning::Create(numSources, numSpeakers);
    return new NFCHoaPanning2D(numSources, numSpeakers);
}

} // namespace Vorta
