#pragma once
// Panning types and subtypes with their names and aliases, the factory of every older panner,
// the default loudspeaker layouts and the name tables of the binaural time-difference models.
// Name lookups are exact (case included); the tables are filled on first use (main thread,
// while the externals are created) and read-only afterwards.

#include <string>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"

namespace legacy {
namespace Vorta {

class Pan;

enum PanningType {
    kPanBinaural = 0,
    kPanXY = 1,
    kPanMS = 2,
    kPanAB = 3,
    kPanSurround = 4,
    kPanRecursive = 5,
    kPanAngular = 6,
    kPanVbap2D = 7,
    kPanVbip2D = 8,
    kPanVbap = 9,
    kPanVbip = 10,
    kPanDbap = 11,
    kPanDbap3D = 12,
    kPanBFormat = 13,
    kPanHoa2D = 14,
    kPanHoa3D = 15,
    kPanVDbap = 16,
    kPanNfcHoa2D = 17,
    kPanNfcHoa3D = 18,
    kPanSpcap = 19,
    kPanKnn = 20,
    kPanSubwoofers = 21,
    kPanNull = 22,
};

enum PanningSubtype {
    kSubtypeDirect = 0,
    kSubtypeEarly = 1,
    kSubtypeDiffuse = 2,
    kSubtypeNearfield = 3,
    kSubtypeSphericalHarmonics = 4,
    kSubtypeSphericalHeadModel = 5,
    kSubtypeSnowmanModel = 6,
    kSubtypeContinuous = 7,
};

int PanningTypeFromName(const std::string& name);     // 22 for a name not in the table
int PanningSubtypeFromName(const std::string& name);  // 0 for a name not in the table
std::string PanningTypeName(const int& type);         // "null" outside 0..21
std::string PanningSubtypeName(const int& subtype);   // "null" outside 0..7
int ItdTypeFromName(const std::string& name);         // 2 (measurement) when not in the table
int ItdLatencyModeFromName(const std::string& name);  // 0 (fixed latency) when not in the table
void InitPanningNameMaps();
void InitItdTypeMap();
void InitItdLatencyModeMap();

// Resizes to count: the layouts of 1 to 8 loudspeakers, an even circle (speaker 0 in front, then
// clockwise seen from above) for any other count.
void DefaultSpeakerPositions(std::vector<zorvodsp::Point3>& positions, int count);

// Whether a type can be built for n loudspeakers (stricter than Create for dbap and dbap3d).
bool SupportsPanningConfiguration(const int& type, unsigned numSpeakers);

// A new panner, owned by the caller, never null: a type that cannot serve the counts, one not
// built here, or a failure while building gives the silent NullPanning (type 22, subtype 0).
Pan* CreatePanner(int numSources, int numSpeakers, const int& type, const int& subtype);
Pan* CreatePanner(int numSources, int numSpeakers, const std::string& type, const std::string& subtype);

}  // namespace Vorta
}  // namespace legacy
