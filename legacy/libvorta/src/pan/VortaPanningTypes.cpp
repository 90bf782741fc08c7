/*
 * Translates names of panner types, subtypes and time-difference models to integer codes, and
 * builds the panner that a type code asks for. Creation by name first looks up both codes and then
 * follows the same path as creation by code. BuildPanner picks a class or returns null, and
 * CreatePanner replaces null or an exception with a silent panner before stamping the type and
 * subtype on the object. Each lookup fills its own table on first use without a lock, so first
 * uses must not run concurrently.
 */
#include "pan/VortaPanningTypes.h"

#include <map>
#include <memory>
#include <new>

#include "geometry/ZorvoDspGeometry.h"
#include "harmonics/ZorvoDspHoaConventions.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "pan/VortaAmbisonicPanning.h"
#include "pan/VortaAmplitudePanners.h"
#include "pan/VortaBinauralContinuousPanning.h"
#include "pan/VortaBinauralHeadModels.h"
#include "pan/VortaBinauralNearfieldPanning.h"
#include "pan/VortaBinauralPanners.h"
#include "pan/VortaBinauralSphericalHarmonicsPanning.h"
#include "pan/VortaDbapPanning.h"
#include "pan/VortaKnnPanning.h"
#include "pan/VortaNfcHoaPanning.h"
#include "pan/VortaPan.h"
#include "pan/VortaSimplePanners.h"
#include "pan/VortaVectorBasedPanning.h"

namespace legacy {
namespace Vorta {

namespace {
// A function-local static is constructed on the first call, so the table exists even when a lookup
// runs during static initialisation.
std::map<std::string, int>& TypeMap() {
    static std::map<std::string, int> map;
    return map;
}
std::map<std::string, int>& SubtypeMap() {
    static std::map<std::string, int> map;
    return map;
}
std::map<std::string, int>& ItdMap() {
    static std::map<std::string, int> map;
    return map;
}
std::map<std::string, int>& LatencyMap() {
    static std::map<std::string, int> map;
    return map;
}

// The position in the array is the PanningType code: index 5 is "panr" (kPanRecursive) and index 7
// is "vbap2d". The order must follow the enum, and the length of 22 is repeated in
// InitPanningNameMaps and PanningTypeName.
const char* const kTypeNames[] = {"binaural", "xy",     "ms",     "ab",      "surround", "panr",     "angular",
                                  "vbap2d",   "vbip2d", "vbap",   "vbip",    "dbap",     "dbap3d",   "bformat",
                                  "hoa2d",    "hoa3d",  "vdbap",  "nfchoa2d", "nfchoa3d", "spcap",   "knn",
                                  "subwoofers"};
// Indexed by PanningSubtype; the length of 8 is repeated in InitPanningNameMaps and
// PanningSubtypeName.
const char* const kSubtypeNames[] = {"direct",         "early", "diffuse", "nearfield", "sphericalharmonics",
                                     "sphericalheadmodel", "snowmanmodel", "continuous"};

struct NameAlias {
    const char* name;
    int value;
};
// Extra spellings that work from name to code only. "hoa" gives 15, and 15 is printed as "hoa3d"
// from kTypeNames. Since lookups are exact, each accepted capitalisation needs its own entry.
const NameAlias kTypeAliases[] = {
    {"Binaural", 0}, {"XY", 1},      {"MS", 2},        {"AB", 3},        {"vbap2D", 7},    {"vbip2D", 8},
    {"VBAP", 9},     {"vbap3D", 9},  {"vbap3d", 9},    {"VBIP", 10},     {"vbip3D", 10},   {"vbip3d", 10},
    {"DBAP", 11},    {"dbap2d", 11}, {"dbap2D", 11},   {"dbap3D", 12},   {"b-format", 13}, {"B-format", 13},
    {"B-Format", 13}, {"HOA2D", 14}, {"hoa2D", 14},    {"HOA3D", 15},    {"hoa3D", 15},    {"hoa", 15},
    {"ambisonic", 15}, {"nfchoa2D", 17}, {"NFCHOA", 18}, {"NFC-HOA", 18}, {"nfchoa", 18},   {"nfc-hoa", 18},
    {"nfchoa3D", 18}, {"KNN", 20},   {"subwoofer", 21}, {"lfe", 21},     {"LFE", 21}};
// Several names share a code, for example "woodworth3d" and "larcherjot" both give 3, so a code
// does not identify the name that was used.
const NameAlias kItdNames[] = {{"basic", 0},         {"BasicModel", 0},
                               {"SphericalHeadBasicModel", 0}, {"woodworth", 1},
                               {"SphericalHeadWoodworthModel", 1}, {"WoodworthModel", 1},
                               {"measurement", 2},   {"ITDFromMeasurement", 2},
                               {"woodworth3d", 3},   {"Woodworth3d", 3},
                               {"woodworth3D", 3},   {"larcherjot", 3},
                               {"LarcherJotModel", 3}, {"savioja", 4},
                               {"SaviojaModel", 4},  {"miller", 5},
                               {"MillerModel", 5},   {"NoITD", 6}};

// Uses find and not operator[], which would insert unknown names and so modify a table that is
// meant to be read-only once filled.
int Lookup(const std::map<std::string, int>& map, const std::string& name, int fallback) {
    const auto found = map.find(name);
    return found == map.end() ? fallback : found->second;
}
}  // namespace

// Later calls find the tables filled and change nothing. emplace keeps an existing key, so a name
// from the main arrays, entered first, would win over an alias spelled the same way.
void InitPanningNameMaps() {
    std::map<std::string, int>& types = TypeMap();
    if (types.empty()) {
        for (int t = 0; t < 22; ++t) types.emplace(kTypeNames[t], t);
        for (const NameAlias& alias : kTypeAliases) types.emplace(alias.name, alias.value);
    }
    std::map<std::string, int>& subtypes = SubtypeMap();
    if (subtypes.empty()) {
        for (int s = 0; s < 8; ++s) subtypes.emplace(kSubtypeNames[s], s);
        // Short forms of "sphericalharmonics" and "snowmanmodel".
        subtypes.emplace("sh", 4);
        subtypes.emplace("snowman", 6);
    }
}

void InitItdTypeMap() {
    std::map<std::string, int>& map = ItdMap();
    if (map.empty()) {
        for (const NameAlias& entry : kItdNames) map.emplace(entry.name, entry.value);
    }
}

void InitItdLatencyModeMap() {
    std::map<std::string, int>& map = LatencyMap();
    if (map.empty()) {
        map.emplace("fixedlatency", 0);
        map.emplace("FixedLatency", 0);
        map.emplace("nolatency", 1);
        map.emplace("NoLatency", 1);
    }
}

// An unknown name gives kPanNull, for which BuildPanner's type switch has no case, so it ends in
// the silent panner unless the subtype is diffuse.
int PanningTypeFromName(const std::string& name) {
    InitPanningNameMaps();
    return Lookup(TypeMap(), name, kPanNull);
}

int PanningSubtypeFromName(const std::string& name) {
    InitPanningNameMaps();
    return Lookup(SubtypeMap(), name, kSubtypeDirect);
}

// The range test comes before the array access, so any int may be passed, including the 22 of a
// fallback panner.
std::string PanningTypeName(const int& type) { return type >= 0 && type < 22 ? kTypeNames[type] : "null"; }

std::string PanningSubtypeName(const int& subtype) {
    return subtype >= 0 && subtype < 8 ? kSubtypeNames[subtype] : "null";
}

// A near miss selects the fallback model silently: "woodworth" gives 1, while "Woodworth" is not
// in the table and gives 2.
int ItdTypeFromName(const std::string& name) {
    InitItdTypeMap();
    return Lookup(ItdMap(), name, 2);
}

int ItdLatencyModeFromName(const std::string& name) {
    InitItdLatencyModeMap();
    return Lookup(LatencyMap(), name, 0);
}

// A count of zero or less empties the vector and returns before a layout is requested. Otherwise
// the layout is written as three floats per speaker, 18 values for six speakers, and GetPoint
// picks out each triple.
void DefaultSpeakerPositions(std::vector<zorvodsp::Point3>& positions, int count) {
    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
    zorvodsp::ResizeOrThrow(positions, n);
    if (n == 0) return;
    std::vector<float> values(3 * n);
    GetDefaultSpeakerLayout(values.data(), count);
    for (size_t i = 0; i < n; ++i) positions[i] = zorvodsp::GetPoint(values.data(), static_cast<int>(i));
}

// Decides from the type and the speaker count alone, without building anything; the number of
// sources and the subtype, which BuildPanner also considers, play no part. An unknown type gives
// false.
bool SupportsPanningConfiguration(const int& type, unsigned n) {
    switch (type) {
    case kPanBinaural:
    case kPanXY:
    case kPanMS:
    case kPanAB:
        return n == 2;
    case kPanSurround:
    case kPanBFormat:
        return n == 3 || n == 4;
    case kPanRecursive:
        return (n >= 4 && n <= 8) || n == 12;
    case kPanAngular:
    case kPanSpcap:
    case kPanSubwoofers:
        return n >= 1;
    case kPanVbap2D:
    case kPanVbip2D:
    case kPanKnn:
        return n >= 2;
    case kPanVbap:
    case kPanVbip:
    case kPanDbap:
    case kPanDbap3D:
    case kPanVDbap:
        return n >= 3;
    case kPanHoa2D:
    case kPanNfcHoa2D:
        // A complete horizontal set of order N has 2N + 1 channels, so 9 fits (order 4) and 10
        // does not.
        return zorvodsp::IsValidHoaChannelCount(static_cast<int>(n), 2);
    case kPanHoa3D:
    case kPanNfcHoa3D:
        // A complete three-dimensional set of order N has (N + 1) squared channels, for example 16
        // for order 3.
        return zorvodsp::IsValidHoaChannelCount(static_cast<int>(n), 3);
    default:
        return false;
    }
}

namespace {
// The binaural panner of a subtype (two outputs); the subtypes not built here give null.
Pan* BuildBinauralPanner(int numSources, int numSpeakers, int subtype) {
    // Diffuse does not reach this switch because BuildPanner handles it first. A subtype without a
    // case, such as 42, gets the direct panner.
    switch (subtype) {
    case kSubtypeEarly:
        return new BinauralPanningITD(numSources, numSpeakers);
    case kSubtypeSphericalHeadModel:
        return new BinauralPanningSphericalHeadModel(numSources, numSpeakers);
    case kSubtypeSnowmanModel:
        return new BinauralPanningSnowmanModel(numSources, numSpeakers);
    case kSubtypeNearfield:
        return new BinauralPanningNearfield(numSources, numSpeakers);
    case kSubtypeSphericalHarmonics:
        return new BinauralPanningSphericalHarmonics(numSources, numSpeakers);
    case kSubtypeContinuous:
        return new BinauralPanningContinuous(numSources, numSpeakers);
    default:
        return new BinauralPanningDirect(numSources, numSpeakers);
    }
}

// The panner of a type for the counts, or null when the class cannot serve them or is not part
// of this library (the ambisonic and binaural panners).
Pan* BuildPanner(int numSources, int numSpeakers, int type, int subtype) {
    // Diffuse is settled before the type. Binaural needs two outputs and at least two sources; for
    // other types the type does not affect the class, and the speaker count is not tested here.
    if (subtype == kSubtypeDiffuse) {
        if (type == kPanBinaural) return numSpeakers == 2 && numSources >= 2 ? new BinauralPanningIACC(numSources, numSpeakers) : nullptr;
        return new ReverbPanning(numSources, numSpeakers);
    }
    // The count is tested before the object is built, so a constructor is not run with a number of
    // channels that its case excludes.
    switch (type) {
    case kPanBinaural:
        return numSpeakers == 2 ? BuildBinauralPanner(numSources, numSpeakers, subtype) : nullptr;
    case kPanXY:
        return numSpeakers == 2 ? new StereoXYPanning(numSources) : nullptr;
    case kPanMS:
        return numSpeakers == 2 ? new StereoMSPanning(numSources) : nullptr;
    case kPanAB:
        return numSpeakers == 2 ? new StereoABPanning(numSources) : nullptr;
    case kPanSurround:
        return numSpeakers == 3 || numSpeakers == 4 ? new SurroundPanning(numSources, numSpeakers) : nullptr;
    case kPanRecursive:
        return (numSpeakers >= 4 && numSpeakers <= 8) || numSpeakers == 12 ? new RecursivePanning(numSources, numSpeakers)
                                                                            : nullptr;
    case kPanAngular:
        return new AngularPanning(numSources, numSpeakers);
    case kPanVbap2D:
        return numSpeakers >= 2 ? new Vbap2DPanning(numSources, numSpeakers) : nullptr;
    case kPanVbip2D:
        return numSpeakers >= 2 ? new Vbip2DPanning(numSources, numSpeakers) : nullptr;
    case kPanVbap:
        return numSpeakers >= 3 ? new VbapPanning(numSources, numSpeakers) : nullptr;
    case kPanVbip:
        return numSpeakers >= 3 ? new VbipPanning(numSources, numSpeakers) : nullptr;
    case kPanSpcap:
        // The one case in this switch that tests the number of sources: 0 sources give null.
        return numSources >= 1 ? new SPCAmplitudePanning(numSources, numSpeakers) : nullptr;
    case kPanSubwoofers:
        return numSpeakers >= 1 ? new SubwoofersPanning(numSources, numSpeakers) : nullptr;
    case kPanDbap:
        return numSpeakers >= 1 ? new DbapPanning2D(numSources, numSpeakers) : nullptr;
    case kPanDbap3D: {
        if (numSpeakers < 1) return nullptr;
        // Held by a unique_ptr so that an exception from the vector or from UpdateSpeakerPositions
        // frees the panner; release then hands it to the caller.
        std::unique_ptr<DbapPanning3D> dbap = std::make_unique<DbapPanning3D>(numSources, numSpeakers);
        std::vector<zorvodsp::Point3> circle(static_cast<size_t>(numSpeakers));
        for (int i = 0; i < numSpeakers; ++i) {
            // An even circle of radius 1: four speakers stand at 0, 90, 180 and 270 degrees.
            circle[static_cast<size_t>(i)] = zorvodsp::Point3(static_cast<float>(i) * 360.0f / static_cast<float>(numSpeakers), 0.0f, 1.0f);
        }
        dbap->UpdateSpeakerPositions(circle.data());
        return dbap.release();
    }
    case kPanVDbap:
        return numSpeakers >= 3 ? new VDbapPanning(numSources, numSpeakers) : nullptr;
    case kPanKnn:
        return numSpeakers >= 2 ? new KnnPanning(numSources, numSpeakers) : nullptr;
    case kPanBFormat:
        return numSpeakers == 3 || numSpeakers == 4 ? new AmbisonicPanning(numSources, numSpeakers) : nullptr;
    case kPanHoa2D:
        return zorvodsp::IsValidHoaChannelCount(numSpeakers, 2) ? new HOA2DPanning(numSources, numSpeakers) : nullptr;
    case kPanHoa3D:
        return zorvodsp::IsValidHoaChannelCount(numSpeakers, 3) ? new HOA3DPanning(numSources, numSpeakers) : nullptr;
    // Near-field compensation has Bessel roots up to order 40 only.
    case kPanNfcHoa2D:
        // The channel count is checked first, so the order is asked only of a valid count. Order
        // 40 means 81 channels; 83 would be order 41 and gives null.
        return zorvodsp::IsValidHoaChannelCount(numSpeakers, 2) && zorvodsp::HoaOrderFromNumChannels(numSpeakers, 2) <= 40
                   ? new NFCHOAPanning2D(numSources, numSpeakers)
                   : nullptr;
    case kPanNfcHoa3D:
        // The same limit in three dimensions is 41 x 41 = 1681 channels.
        return zorvodsp::IsValidHoaChannelCount(numSpeakers, 3) && zorvodsp::HoaOrderFromNumChannels(numSpeakers, 3) <= 40
                   ? new NFCHOAPanning3D(numSources, numSpeakers)
                   : nullptr;
    default:
        return nullptr;
    }
}
}  // namespace

Pan* CreatePanner(int numSources, int numSpeakers, const int& type, const int& subtype) {
    Pan* panner = nullptr;
    // A failed allocation or an exception from a constructor is treated like an unsupported
    // request, so the caller still gets an object it can drive.
    try {
        panner = BuildPanner(numSources, numSpeakers, type, subtype);
    } catch (...) {
        panner = nullptr;
    }
    if (panner == nullptr) {
        panner = new NullPanning(numSources, numSpeakers);
        // The fallback carries its own codes and not the requested ones, so GetType() returning 22
        // reveals that the request was not met.
        panner->SetTypeAndSubtype(kPanNull, kSubtypeDirect);
        return panner;
    }
    // The requested subtype is kept even if it did not affect the choice: kPanAB with subtype 3
    // builds StereoABPanning and reports 3 and 3.
    panner->SetTypeAndSubtype(type, subtype);
    return panner;
}

// An unknown subtype name becomes direct, so a misspelled subtype still builds a normal panner of
// the given type.
Pan* CreatePanner(int numSources, int numSpeakers, const std::string& type, const std::string& subtype) {
    return CreatePanner(numSources, numSpeakers, PanningTypeFromName(type), PanningSubtypeFromName(subtype));
}

// Pan's static forms are defined beside the factory, so VortaPan.cpp needs none of the concrete
// panner headers.
Pan* Pan::Create(int numSources, int numSpeakers, const int& type, const int& subtype) {
    return CreatePanner(numSources, numSpeakers, type, subtype);
}

Pan* Pan::Create(int numSources, int numSpeakers, const std::string& type, const std::string& subtype) {
    return CreatePanner(numSources, numSpeakers, type, subtype);
}

bool Pan::SupportsConfiguration(const int& type, unsigned numSpeakers) {
    return SupportsPanningConfiguration(type, numSpeakers);
}

}  // namespace Vorta
}  // namespace legacy
