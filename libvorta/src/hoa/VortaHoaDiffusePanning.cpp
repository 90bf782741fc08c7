/*
 * Spreads the inputs over a fixed set of directions and leaves the encoding to an ordinary HOA
 * panner obtained from the factory. The constructor builds that inner panner, so the audio and
 * normalisation calls can forward to it without a check. The static Create functions decide
 * beforehand, from the output count, whether this class or the plain diffuse panner is built.
 */
#include "hoa/VortaHoaDiffusePanning.h"

#include "geometry/ZspEqualAreaPartition.h"
#include "hoa/VortaHoaHelper.h"
#include "pan/VortaDiffusePanning.h"
#include "utils/VortaSpeakers.h"

#include <cmath>

namespace Vorta
{

namespace
{

// Angles as the tables store them; fromTable turns them into unit vectors.
struct Direction
{
    double azimuth;   // rad, from +x towards +y
    double elevation; // rad
};

// The corners of a cube (to about 1e-7): entries 1 and 8, 2 and 7, 3 and 6, 4 and 5 are opposite,
// any other two at the scalar product ±1/3.
Direction const kCube[8] = {
    {1.3980769557679178, 0.9086510811518451},   {1.9860795501354067, -0.2129302385564782},
    {0.1083155348044964, 0.2129302385564782},   {-2.4452745418711017, 0.908651063698553},
    {0.6963181117186923, -0.908651063698553},   {-3.0332771187852967, -0.2129302385564782},
    {-1.1555131034543866, 0.2129302385564782},  {-1.7435156978218749, -0.9086510811518451},
};

// Entry i is the direction of input i, so changing the order of the entries changes which input is
// heard from where.
Direction const kSixteen[16] = {
    {-0.8726646085438725, 0.8726646259971647},   {1.0118696785818653, -0.35243868172505266},
    {2.4433053217826615, 0.6019485604890864},    {3.090519240768316, -0.01684511508879316},
    {0.03210735617236793, -0.5804603983510903},  {-2.482733077530084, 0.7858265021024726},
    {-1.535326314565881, 0.16638841605817145},   {-1.3281991561459436, -0.8361358970438895},
    {-0.6532042904042275, -0.0009945235143713482}, {-3.0377897897393757, -0.9008361948931154},
    {0.3107442145181869, 0.4034514618083156},    {1.1947381741157752, -1.2394720274952333},
    {2.1080184618558544, -0.36601346867462903},  {-2.3145842176685956, -0.2218888216207473},
    {1.4308764222551646, 0.411121956978028},     {1.2484898295810227, 1.2994964661053192},
};

// Converts angles to Cartesian unit vectors. The first cube entry has elevation 0.9087, which
// gives z = sin(0.9087), about 0.789. The count must not exceed the length of the table, since the
// pointer carries no size.
zsp::Point3Array fromTable(Direction const* table, unsigned int count)
{
    zsp::Point3Array points;
    for (unsigned int i = 0; i < count; ++i)
        points.PushBack(zsp::Point3(std::cos(table[i].azimuth) * std::cos(table[i].elevation),
                                    std::sin(table[i].azimuth) * std::cos(table[i].elevation),
                                    std::sin(table[i].elevation)));
    return points;
}

} // namespace

// The base starts with Type::Null because one class serves both the HOA and the NFC-HOA type of
// its dimension. The counts and the dimension must be set before initHoaEncoder, which reads them,
// and Configure runs once the encoder is registered.
HoaDiffusePanning::HoaDiffusePanning(unsigned int numInputs, unsigned int numOutputs, unsigned int dimension_)
    : Pan(numInputs, numOutputs, Type::Null), dimension(dimension_)
{
    SetNumInputsAndOutputs(numInputs, numOutputs);
    initHoaEncoder();
    Configure(GetSamplerate(), GetMaxBlockSize(), true);
}

HoaDiffusePanning::~HoaDiffusePanning() = default;

void HoaDiffusePanning::initHoaEncoder()
{
    // The output count has to fit an order of this dimension; the Create functions below check
    // that before they construct the object.
    std::unique_ptr<Pan> encoder(
        Pan::Create(GetNumInputs(), GetNumOutputs(), dimension == 2 ? Type::Hoa2D : Type::Hoa3D, DefaultSubType));
    encoder->SetSourcePositions(GetPlaneWavesDirections(), zsp::Immediateness::Immediate);
    encoder->SetEncodingNormalization(dimension == 2   ? zsp::SphericalHarmonic::Norm::SN2D
                                      : dimension == 3 ? zsp::SphericalHarmonic::Norm::SN3D
                                                       : zsp::SphericalHarmonic::Norm::N3D);
    // Registered by reference and then moved into the member. The move hands over ownership
    // without changing the object's address, so the registered reference still points to it.
    addSubProcessor(*encoder);
    inner = std::move(encoder);
}

zsp::Point3Array HoaDiffusePanning::GetPlaneWavesDirections() const
{
    unsigned int const m = GetNumInputs();
    if (dimension == 2)
        return Speakers::GetRegularlySpaced(m);
    if (m == 8)
        return fromTable(kCube, 8);
    if (m == 16)
        return fromTable(kSixteen, 16);
    // Takes 0 to 5 inputs. The counts 6, 7, 9 to 15 and those above 16 go on to the partition, so
    // 4 inputs use a default layout and 12 use the partition.
    if (m < 6)
        return Speakers::GetDefaultPositionsFor3D(m);
    return zsp::EqualAreaPartition::GetEqualAreaPartition(m);
}

void HoaDiffusePanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    inner->Process(outputs, inputs);
}

void HoaDiffusePanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                      zsp::AudioBufferBase<float> const& inputs)
{
    inner->ProcessAdding(outputs, inputs);
}

// Nothing is stored here: when the inner panner throws, its earlier normalisation stays the one
// reported by the getter.
void HoaDiffusePanning::SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm)
{
    inner->SetEncodingNormalization(norm);
}

zsp::SphericalHarmonic::Norm HoaDiffusePanning::GetEncodingNormalization() const
{
    return inner->GetEncodingNormalization();
}

// The same count means different orders by dimension: 9 outputs are order 4 in 2-D (2·4+1) and
// order 2 in 3-D ((2+1)²).
unsigned int HoaDiffusePanning::GetHoaOrder() const
{
    return zsp::SphericalHarmonic::NumberOfComponentsToOrder(GetNumOutputs(), dimension);
}

// Deliberately empty: forwarding the position to the inner panner would overwrite the plane-wave
// direction of that input.
void HoaDiffusePanning::updateSourcePosition(unsigned int, zsp::Point3 const&, zsp::Immediateness const&) {}

HoaDiffusePanning2D::~HoaDiffusePanning2D() = default;
HoaDiffusePanning3D::~HoaDiffusePanning3D() = default;

// The caller owns the result, whichever class it is. 5 outputs give an order 2 encoder, while 4
// fit no 2-D order and give the plain diffuse panner.
Pan* HoaDiffusePanning2D::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 0 || !HoaHelper::FitsOrder2D(numOutputs))
        return DiffusePanning::Create(numInputs, numOutputs);
    return new HoaDiffusePanning2D(numInputs, numOutputs);
}

// 9 outputs give an order 2 encoder; 8 lie between the squares 4 and 9 and give the plain diffuse
// panner.
Pan* HoaDiffusePanning3D::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 0 || !HoaHelper::FitsOrder3D(numOutputs))
        return DiffusePanning::Create(numInputs, numOutputs);
    return new HoaDiffusePanning3D(numInputs, numOutputs);
}

} // namespace Vorta
