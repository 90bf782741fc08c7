/*
 * Checks the name tables, the class the factory picks for each request, the supported speaker
 * counts, the default layouts and the printed description. The factory test drives one table of
 * requests through Pan::Create and compares the exact class, the stamped codes and the channel
 * counts. Fallback rows stand next to valid ones, so a change to a count limit or to the stamping
 * shows up as a failing row. The tests keep no shared fixture; the name tables they fill persist
 * for the whole process without affecting the results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "pan/VortaAmplitudePanners.h"
#include "pan/VortaBinauralContinuousPanning.h"
#include "pan/VortaBinauralHeadModels.h"
#include "pan/VortaBinauralNearfieldPanning.h"
#include "pan/VortaBinauralPanners.h"
#include "pan/VortaBinauralSphericalHarmonicsPanning.h"
#include "pan/VortaDbapPanning.h"
#include "pan/VortaKnnPanning.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaSimplePanners.h"
#include "pan/VortaVectorBasedPanning.h"

namespace legacy {
namespace Vorta {
namespace {

// Mixes accepted spellings with near misses, since a miss returns a fallback code and not an
// error.
TEST(LegacyPanningNames, TypesSubtypesAndModelsAreExactLookups) {
    struct Case {
        const char* name;
        int type;
    };
    // "Vbap" matches neither "vbap" nor the alias "VBAP", so it gives 22. "null" is no table entry
    // either, but its fallback equals the code that is printed as "null".
    const Case types[] = {{"Vbap", 22}, {"VBAP", 9},   {"vbap3d", 9},      {"hoa", 15},  {"ambisonic", 15},
                          {"NFCHOA", 18}, {"nfc-hoa", 18}, {"lfe", 21},     {"LFE", 21},  {"dbap2D", 11},
                          {"B-Format", 13}, {"panr", 5}, {"subwoofers", 21}, {"", 22},    {"null", 22}};
    for (const Case& c : types) EXPECT_EQ(PanningTypeFromName(c.name), c.type) << c.name;
    EXPECT_EQ(PanningSubtypeFromName("snowman"), 6);
    EXPECT_EQ(PanningSubtypeFromName("sh"), 4);
    EXPECT_EQ(PanningSubtypeFromName("continuous"), 7);
    // The capital makes this a miss, so the result is direct (0) and not early (1).
    EXPECT_EQ(PanningSubtypeFromName("Early"), 0);
    EXPECT_EQ(PanningTypeName(7), "vbap2d");
    EXPECT_EQ(PanningTypeName(22), "null");
    EXPECT_EQ(PanningTypeName(-1), "null");
    EXPECT_EQ(PanningSubtypeName(8), "null");
    EXPECT_EQ(PanningSubtypeName(4), "sphericalharmonics");
    // A miss that gives the fallback 2; the lower-case spelling on the next line gives 1.
    EXPECT_EQ(ItdTypeFromName("Woodworth"), 2);
    EXPECT_EQ(ItdTypeFromName("woodworth"), 1);
    EXPECT_EQ(ItdTypeFromName("LarcherJotModel"), 3);
    EXPECT_EQ(ItdTypeFromName("NoITD"), 6);
    EXPECT_EQ(ItdLatencyModeFromName("NoLatency"), 1);
    // The trailing space is not trimmed, so this misses and gives 0 where "nolatency" would give
    // 1.
    EXPECT_EQ(ItdLatencyModeFromName("nolatency "), 0);
}

template <typename T>
bool IsA(const Pan* p) {
    // typeid on the object compares the exact dynamic class, so a class derived from T fails where
    // dynamic_cast would accept it. The null test comes first because typeid throws on a
    // dereferenced null pointer.
    return p != nullptr && typeid(*p) == typeid(T);
}

// Each row gives a request, the class expected and the codes the panner must report. A fallback
// reports 22 and 0 whatever was asked, while a success echoes the request, including an unknown
// subtype such as 42.
TEST(LegacyPanningFactory, CreateRulesFallbacksAndStamps) {
    struct Case {
        int sources, speakers, type, subtype;
        // A pointer to an IsA instantiation lets rows of one table expect different classes.
        bool (*check)(const Pan*);
        int stampedType, stampedSubtype;
    };
    // Several rows sit on either side of a limit: recursive takes 12 speakers but not 10, vdbap 3
    // but not 2, knn 2 but not 1. The spcap row fails on its 0 sources, not on its speakers.
    const Case cases[] = {
        {4, 2, kPanXY, 0, IsA<StereoXYPanning>, 1, 0},
        {4, 3, kPanXY, 0, IsA<NullPanning>, 22, 0},
        {4, 8, kPanVbap, kSubtypeDiffuse, IsA<ReverbPanning>, 9, 2},
        {1, 1, kPanAngular, kSubtypeDiffuse, IsA<ReverbPanning>, 6, 2},
        {1, 2, kPanBinaural, kSubtypeDiffuse, IsA<NullPanning>, 22, 0},
        {1, 8, kPanVbap2D, kSubtypeEarly, IsA<Vbap2DPanning>, 7, 1},
        {1, 10, kPanRecursive, 0, IsA<NullPanning>, 22, 0},
        {1, 12, kPanRecursive, 0, IsA<RecursivePanning>, 5, 0},
        {1, 3, kPanSurround, 0, IsA<SurroundPanning>, 4, 0},
        {1, 1, kPanVbap2D, 0, IsA<NullPanning>, 22, 0},
        {1, 2, kPanVbap, 0, IsA<NullPanning>, 22, 0},
        {1, 3, kPanVbip, 0, IsA<VbipPanning>, 10, 0},
        {1, 1, kPanAngular, 0, IsA<AngularPanning>, 6, 0},
        {0, 4, kPanSpcap, 0, IsA<NullPanning>, 22, 0},
        {2, 5, kPanSubwoofers, 0, IsA<SubwoofersPanning>, 21, 0},
        {1, 2, kPanAB, 3, IsA<StereoABPanning>, 3, 3},
        {1, 2, 99, 0, IsA<NullPanning>, 22, 0},
        {1, 2, kPanDbap, 0, IsA<DbapPanning2D>, 11, 0},
        {1, 1, kPanDbap3D, 0, IsA<DbapPanning3D>, 12, 0},
        {1, 2, kPanVDbap, 0, IsA<NullPanning>, 22, 0},
        {1, 3, kPanVDbap, 0, IsA<VDbapPanning>, 16, 0},
        {1, 1, kPanKnn, 0, IsA<NullPanning>, 22, 0},
        {1, 2, kPanKnn, 0, IsA<KnnPanning>, 20, 0},
        // Binaural panners by subtype, two outputs only; the diffuse one needs two sources.
        {1, 2, kPanBinaural, 0, IsA<BinauralPanningDirect>, 0, 0},
        {1, 2, kPanBinaural, 42, IsA<BinauralPanningDirect>, 0, 42},
        {1, 2, kPanBinaural, kSubtypeEarly, IsA<BinauralPanningITD>, 0, 1},
        {2, 2, kPanBinaural, kSubtypeDiffuse, IsA<BinauralPanningIACC>, 0, 2},
        {1, 2, kPanBinaural, kSubtypeNearfield, IsA<BinauralPanningNearfield>, 0, 3},
        {1, 2, kPanBinaural, kSubtypeSphericalHarmonics, IsA<BinauralPanningSphericalHarmonics>, 0, 4},
        {1, 2, kPanBinaural, kSubtypeSphericalHeadModel, IsA<BinauralPanningSphericalHeadModel>, 0, 5},
        {1, 2, kPanBinaural, kSubtypeSnowmanModel, IsA<BinauralPanningSnowmanModel>, 0, 6},
        {1, 2, kPanBinaural, kSubtypeContinuous, IsA<BinauralPanningContinuous>, 0, 7},
        {1, 3, kPanBinaural, 0, IsA<NullPanning>, 22, 0},
        {1, 1, kPanBinaural, kSubtypeEarly, IsA<NullPanning>, 22, 0},
    };
    for (const Case& c : cases) {
        // Create hands over ownership, so the unique_ptr deletes the panner at the end of each
        // pass.
        std::unique_ptr<Pan> p(Pan::Create(c.sources, c.speakers, c.type, c.subtype));
        // Adds the type and speaker count to a failure message, which would otherwise not show the
        // row.
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.speakers));
        EXPECT_TRUE(c.check(p.get()));
        EXPECT_EQ(p->GetType(), c.stampedType);
        EXPECT_EQ(p->GetSubtype(), c.stampedSubtype);
        // The counts must match for fallbacks too, so an owner can keep using the same channel
        // numbers.
        EXPECT_EQ(p->GetNumSources(), c.sources);
        EXPECT_EQ(p->GetNumSpeakers(), c.speakers);
    }
    // The form taking names must reach the same result: "VBAP" is an alias of 9, and diffuse
    // replaces the vbap class while the type stays 9.
    std::unique_ptr<Pan> named(Pan::Create(3, 8, "VBAP", "diffuse"));
    EXPECT_TRUE(IsA<ReverbPanning>(named.get()));
    EXPECT_EQ(named->GetType(), 9);
}

TEST(LegacyPanningFactory, SupportedConfigurations) {
    // False although the factory builds dbap for two speakers, as a row of the previous test
    // shows; the two rules differ on purpose here.
    EXPECT_FALSE(Pan::SupportsConfiguration(kPanDbap, 2));
    EXPECT_TRUE(Pan::SupportsConfiguration(kPanDbap, 3));
    EXPECT_TRUE(Pan::SupportsConfiguration(kPanHoa2D, 9));
    // 9 is 2 x 4 + 1, a complete fourth-order set, while an even count such as 10 cannot be one.
    EXPECT_FALSE(Pan::SupportsConfiguration(kPanHoa2D, 10));
    EXPECT_TRUE(Pan::SupportsConfiguration(kPanHoa3D, 16));
    EXPECT_TRUE(Pan::SupportsConfiguration(kPanRecursive, 12));
    EXPECT_FALSE(Pan::SupportsConfiguration(kPanRecursive, 9));
    EXPECT_TRUE(Pan::SupportsConfiguration(kPanAngular, 1));
    EXPECT_FALSE(Pan::SupportsConfiguration(kPanAngular, 0));
    EXPECT_FALSE(Pan::SupportsConfiguration(kPanNull, 2));
    EXPECT_FALSE(Pan::SupportsConfiguration(40, 2));
}

TEST(LegacyPanningFactory, DefaultLayouts) {
    std::vector<zorvodsp::Point3> p;
    // Two speakers stand 30 degrees to either side of the front, left first: sin(-30) = -0.5 and
    // cos(30) = 0.8660254.
    DefaultSpeakerPositions(p, 2);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, -0.5f, 1e-6f);
    EXPECT_NEAR(p[0].y, 0.8660254f, 1e-6f);
    EXPECT_NEAR(p[1].x, 0.5f, 1e-6f);
    EXPECT_NEAR(p[1].z, 0.0f, 1e-7f);
    DefaultSpeakerPositions(p, 9);
    ASSERT_EQ(p.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        // Nine speakers have no special layout, so they are 360 / 9 = 40 degrees apart. Sine gives
        // x and cosine y because the angle starts at the front and grows clockwise; speaker 1 is
        // near (0.643, 0.766).
        const double a = i * 40.0 * M_PI / 180.0;
        EXPECT_NEAR(p[static_cast<size_t>(i)].x, std::sin(a), 1e-6);
        EXPECT_NEAR(p[static_cast<size_t>(i)].y, std::cos(a), 1e-6);
    }
    DefaultSpeakerPositions(p, 6);
    // Six speakers use a fixed layout with a front pair first, so speaker 0 is at -45 degrees and
    // not straight ahead as on the even circle.
    const float azimuths6[] = {-45, 45, 90, 135, -135, -90};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p[static_cast<size_t>(i)].x, std::sin(azimuths6[i] * M_PI / 180.0), 1e-6);
        EXPECT_NEAR(p[static_cast<size_t>(i)].y, std::cos(azimuths6[i] * M_PI / 180.0), 1e-6);
    }
    // The vector still holds six positions, so this also shows that a count of 0 clears old
    // content.
    DefaultSpeakerPositions(p, 0);
    EXPECT_TRUE(p.empty());
}

TEST(LegacyPanningFactory, PrintInfosNamesTypeAndSubtype) {
    std::unique_ptr<Pan> p(Pan::Create(1, 8, 7, 1));
    // The old entry must disappear, which shows that PrintInfos replaces the lines and does not
    // append.
    std::vector<std::string> lines{"stale"};
    p->PrintInfos(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "panning type : vbap2d");
    EXPECT_EQ(lines[1], "panning subtype : early");
    // Three speakers do not suit xy, so the description names the fallback and not the type that
    // was requested.
    std::unique_ptr<Pan> null(Pan::Create(4, 3, kPanXY, 0));
    null->PrintInfos(lines);
    EXPECT_EQ(lines[0], "panning type : null");
    EXPECT_EQ(lines[1], "panning subtype : direct");
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
