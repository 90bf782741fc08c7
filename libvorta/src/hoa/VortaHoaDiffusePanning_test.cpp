/*
 * Checks the direction sets, the choice between the HOA and the plain diffuse panner, and the
 * rendered gains. The panners come from the static Create functions or from the factory and are
 * then cast to the class under test. The rendering test compares the output with harmonics
 * computed separately for the same directions, then moves the sources and expects identical
 * samples.
 */
#include "hoa/VortaHoaDiffusePanning.h"

#include "geometry/ZspEqualAreaPartition.h"
#include "hoa/VortaHoaEncodingVector.h"
#include "hoa/VortaHoaPanning.h"
#include "pan/VortaDiffusePanning.h"
#include "utils/VortaSpeakers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using Vorta::HoaDiffusePanning;
using Vorta::HoaDiffusePanning2D;
using Vorta::HoaDiffusePanning3D;
using Vorta::Pan;
using Norm = zsp::SphericalHarmonic::Norm;

// For unit vectors this is the cosine of the angle between them: −1 means opposite.
double dot(zsp::Point3 const& a, zsp::Point3 const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(VortaHoaDiffusePanning, CubeDirectionsArePairedOpposite)
{
    std::unique_ptr<Pan> const pan(HoaDiffusePanning3D::Create(8, 16));
    // A cast to a reference throws std::bad_cast if Create returned the plain diffuse panner, so a
    // wrong class cannot go unnoticed.
    auto const& diffuse = dynamic_cast<HoaDiffusePanning const&>(*pan);
    zsp::Point3Array const d = diffuse.GetPlaneWavesDirections();
    ASSERT_EQ(d.Size(), 8u);
    for (unsigned int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(d[i].Length(), 1.0, 1e-12);
        for (unsigned int j = i + 1; j < 8; ++j)
        {
            // Indices start at 0, so opposite corners add up to 7. Other pairs share an edge
            // (+1/3) or a face diagonal (−1/3), which is why only the absolute value is compared.
            if (i + j == 7) // entries 1 and 8, 2 and 7, ...
                EXPECT_NEAR(dot(d[i], d[j]), -1.0, 1e-7) << i << " " << j;
            else
                EXPECT_NEAR(std::fabs(dot(d[i], d[j])), 1.0 / 3.0, 1e-7) << i << " " << j;
        }
    }
    EXPECT_EQ(diffuse.GetHoaOrder(), 3u);
}

TEST(VortaHoaDiffusePanning, DirectionSources)
{
    // Takes ownership of the panner and destroys it on return; the directions are returned by
    // value and outlive it.
    auto directions = [](Pan* p) {
        std::unique_ptr<Pan> const pan(p);
        return dynamic_cast<HoaDiffusePanning const&>(*pan).GetPlaneWavesDirections();
    };
    zsp::Point3Array const sixteen = directions(HoaDiffusePanning3D::Create(16, 16));
    ASSERT_EQ(sixteen.Size(), 16u);
    // For a unit vector z is the sine of the elevation, so this checks the first table entry. The
    // next line recovers the last entry's azimuth, as x and y carry the same positive factor
    // cos(elevation).
    EXPECT_NEAR(sixteen[0].z, std::sin(0.8726646259971647), 1e-15);
    EXPECT_NEAR(std::atan2(sixteen[15].y, sixteen[15].x), 1.2484898295810227, 1e-12);
    EXPECT_EQ(directions(HoaDiffusePanning3D::Create(4, 9)), Vorta::Speakers::GetDefaultPositionsFor3D(4));
    EXPECT_EQ(directions(HoaDiffusePanning3D::Create(12, 9)), zsp::EqualAreaPartition::GetEqualAreaPartition(12));
    zsp::Point3Array const ring = directions(HoaDiffusePanning2D::Create(4, 5));
    ASSERT_EQ(ring.Size(), 4u);
    zsp::Point3 const expected[4] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}}; // 0, 90, 180, 270 degrees
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(ring[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(ring[i].y, expected[i].y, 1e-12) << i;
        EXPECT_NEAR(ring[i].z, 0.0, 1e-12) << i;
    }
}

TEST(VortaHoaDiffusePanning, CountsThatFitNoOrderGiveThePlainDiffusePanner)
{
    // 4 is even and so never 2N+1; the 8 outputs used next are no square. Both must give the plain
    // diffuse panner.
    std::unique_ptr<Pan> const planar(HoaDiffusePanning2D::Create(4, 4));
    EXPECT_NE(dynamic_cast<Vorta::DiffusePanning const*>(planar.get()), nullptr);
    std::unique_ptr<Pan> const viaFactory(Pan::Create(8, 8, Pan::Type::Hoa3D, Pan::SubType::Diffuse));
    EXPECT_NE(dynamic_cast<Vorta::DiffusePanning const*>(viaFactory.get()), nullptr);
    EXPECT_EQ(viaFactory->GetType(), Pan::Type::Hoa3D);
    // 9 outputs fit both dimensions, as 2·4+1 and as (2+1)², so one count serves all four types
    // and gives orders 4 and 2.
    for (Pan::Type const type : {Pan::Type::Hoa3D, Pan::Type::NfcHoa3D, Pan::Type::Hoa2D, Pan::Type::NfcHoa2D})
    {
        bool const planarType = type == Pan::Type::Hoa2D || type == Pan::Type::NfcHoa2D;
        std::unique_ptr<Pan> const pan(Pan::Create(8, 9, type, Pan::SubType::Diffuse));
        EXPECT_NE(dynamic_cast<HoaDiffusePanning const*>(pan.get()), nullptr) << static_cast<int>(type);
        EXPECT_EQ(pan->GetType(), type);
        EXPECT_EQ(pan->GetSubTypeAsString(), zsp::String("diffuse"));
        EXPECT_EQ(pan->Is2DPanner(), planarType);
        EXPECT_EQ(pan->GetHoaOrder(), planarType ? 4u : 2u);
    }
    std::unique_ptr<Pan> const seven(HoaDiffusePanning2D::Create(3, 7));
    EXPECT_EQ(seven->GetHoaOrder(), 3u);
}

TEST(VortaHoaDiffusePanning, EncodesEachInputFromItsDirectionWhateverTheSources)
{
    std::unique_ptr<Pan> const pan(HoaDiffusePanning3D::Create(8, 16));
    auto& diffuse = dynamic_cast<HoaDiffusePanning&>(*pan);
    zsp::Point3Array const directions = diffuse.GetPlaneWavesDirections();
    // The reference gains: order 3 in 3-D has (3+1)² = 16 components, one for each output, and
    // SN3D is the panner's default there. Precise mode keeps the grid rounding of fast mode out of
    // the comparison.
    Vorta::HoaEncodingVector sn3d(3, 3, Norm::SN3D, Vorta::HoaEncodingVector::Mode::Precise);

    auto render = [&] {
        zsp::AudioBuffer<float> in(8, 8);
        zsp::AudioBuffer<float> out(16, 8);
        in.Zero();
        // With a single 1 per input, each at its own frame, output frame i holds the gains of
        // input i alone. One block thus checks all 8 × 16 gains.
        for (unsigned int i = 0; i < 8; ++i)
            in.GetChannel(i)[i] = 1.0f; // input i at frame i
        diffuse.Process(out, in);
        return out;
    };
    zsp::AudioBuffer<float> const out = render();
    for (unsigned int i = 0; i < 8; ++i)
    {
        zsp::Vector<double> h;
        sn3d.GetRealSphericalHarmonics(h, directions[i]);
        for (unsigned int k = 0; k < 16; ++k)
            EXPECT_NEAR(out.GetChannel(k)[i], h[k], 1e-6) << "input " << i << " component " << k;
    }

    // The setter is called with 50 ms, yet the reported time must stay 0.
    diffuse.SetInterpolationTime(Pan::Milliseconds(50.0));
    EXPECT_EQ(diffuse.GetInterpolationTime().count(), 0.0);
    // Positions are set as immediate, so if they reached the encoder the very next block would
    // differ.
    for (unsigned int i = 0; i < 8; ++i)
        diffuse.SetSourcePosition(i, zsp::Point3(0.3 * i, -2, 1), zsp::Immediateness::Immediate, true);
    zsp::AudioBuffer<float> const moved = render();
    // Exact equality, not a tolerance: the gains must be untouched by the moves, not merely close.
    for (unsigned int k = 0; k < 16; ++k)
        for (unsigned int f = 0; f < 8; ++f)
            EXPECT_EQ(moved.GetChannel(k)[f], out.GetChannel(k)[f]);

    // SN2D does not suit a 3-D encoder. After the refusal the old SN3D must still be in force, and
    // a valid change to N3D must then succeed.
    EXPECT_THROW(diffuse.SetEncodingNormalization(Norm::SN2D), zsp::Exception);
    EXPECT_EQ(diffuse.GetEncodingNormalization(), Norm::SN3D);
    diffuse.SetEncodingNormalization(Norm::N3D);
    EXPECT_EQ(diffuse.GetEncodingNormalization(), Norm::N3D);
}

} // namespace
