// Layout data: names, counts, directions and distances, in loudspeaker order, as measured or
// published for each room; values are kept as written (including their odd digits).
#include "utils/VortaSpeakerLayoutTables.h"

#include <cstdint>
#include <iterator>

namespace Vorta::SpeakerLayoutTables
{

namespace
{

// One row per Type, found by the enumerator's value, so the rows must stand in the order of the
// enumeration: a row left out or out of place still compiles and gives layouts the data of others.
// The first number counts the loudspeakers without LFE, the second the LFE channels, and the flag
// is true where the loudspeakers form one horizontal layer. Surround51, {5, 1, true}, thus has six
// channels but five directions in the tables below.
constexpr StandardSpeakerLayout::Infos kInfos[] = {
    {1, 0, true},    // Mono
    {2, 0, true},    // Stereo
    {2, 1, true},    // Stereo21
    {3, 0, true},    // LRS
    {4, 0, true},    // LCRS
    {4, 0, true},    // Quad
    {4, 1, true},    // Quad41
    {5, 0, true},    // Surround50
    {5, 0, true},    // Surround50TV
    {5, 1, true},    // Surround51
    {5, 1, true},    // Surround51TV
    {6, 0, true},    // Surround60
    {6, 1, true},    // Surround61
    {7, 0, true},    // Surround70
    {7, 1, true},    // Surround71
    {8, 0, true},    // Octo80
    {9, 0, false},   // Surround90
    {9, 1, false},   // Surround91
    {10, 0, false},  // Auro3D100
    {10, 1, false},  // Auro3D101
    {13, 0, false},  // Auro3D130
    {13, 1, false},  // Auro3D131
    {22, 0, false},  // Surround220
    {22, 2, false},  // Surround222
    {24, 0, false},  // ZorvoStudio1
    {24, 1, false},  // ZorvoStudio1WithLfe
    {9, 0, true},    // ZorvoStudio1LowRing
    {24, 0, false},  // ZorvoStudio4
    {9, 0, true},    // ZorvoStudio4LowRing
    {11, 0, false},  // Bbc740
    {8, 0, false},   // Cube
    {24, 0, false},  // NotamSirius
    {24, 1, false},  // NotamSiriusWithLfe
    {29, 0, false},  // RadioFranceLab
    {29, 1, false},  // RadioFranceLabWithLfe
    {22, 0, false},  // FranceTvLab
    {43, 0, false},  // ZkmKubus
    {31, 0, false},  // SatosphereMontreal
    {23, 0, false},  // VilniusLmta
    {64, 0, false},  // EqualArea64
    {20, 0, false},  // GenevaCme
    {280, 0, true},  // HfmtHamburg
    {24, 0, false},  // QmulPerformanceLab
    {8, 0, true},    // QmulPerformanceLabEarLevel
    {13, 0, false},  // MusicUnit130
    {13, 1, false},  // MusicUnit131
    {124, 0, false}, // VirginiaTechCube
    {64, 0, false},  // VirginiaTechCubeLayer1
    {20, 0, false},  // VirginiaTechCubeLayer2
    {20, 0, false},  // VirginiaTechCubeLayer3
    {20, 0, false},  // VirginiaTechCubeLayer4
    {0, 0, false},   // None
};

constexpr double kMonoAzimuths[] = {0};

// Angles are in degrees, with 0 in front, negative to the left and positive to the right, as the
// name "L R" for this pair shows.
constexpr double kStereoAzimuths[] = {-30, 30};

// The surround loudspeaker, straight behind at 180, comes last.
constexpr double kLRSAzimuths[] = {-30, 30, 180};

// The centre goes in second place, so index 1 is the right loudspeaker in LRS but the centre here.
constexpr double kLCRSAzimuths[] = {-30, 0, 30, 180};

// Listed as left-right pairs, front before back, and not as a walk round the circle: index 2 is
// back left, index 3 back right.
constexpr double kQuadAzimuths[] = {-45, 45, -135, 135};

// Order L C R Ls Rs. The 5.1 layout uses the same table, since an LFE channel has no direction
// here.
constexpr double kSurround50Azimuths[] = {-30, 0, 30, -110, 110};

// The same five directions as kSurround50Azimuths with the centre third. The two tables are not
// interchangeable: index 1 is +30 here and 0 there, so a mix made for one order would play its
// centre from the right loudspeaker of the other.
constexpr double kSurround50TVAzimuths[] = {-30, 30, 0, -110, 110};

// Follows the 5.0 order with the surrounds at ±100 instead of ±110, then adds the back loudspeaker
// at 180.
constexpr double kSurround60Azimuths[] = {-30, 0, 30, -100, 100, 180};

// Order L C R Ls Rs Lb Rb: the side pair at ±90 comes before the back pair at ±150.
constexpr double kSurround70Azimuths[] = {-30, 0, 30, -90, 90, -150, 150};

// After the front three, the list runs from the left side round the back to the right: −110, −135,
// 180, 135, 110. Neighbours in index are therefore not neighbours in angle everywhere, as 30 is
// followed by −110.
constexpr double kOcto80Azimuths[] = {-30, 0, 30, -110, -135, 180, 135, 110};

// The seven directions of 7.0 in the same order, followed by a height pair at ±45.
constexpr double kSurround90Azimuths[] = {-30, 0, 30, -90, 90, -150, 150, -45, 45};
// Runs parallel to the azimuths, as do the elevations and distances of the other layouts: entry i
// of each array describes one loudspeaker, so entries must be added, removed or moved in all of
// them together. Entries 7 and 8 lift the last pair to 45 degrees.
constexpr double kSurround90Elevations[] = {0, 0, 0, 0, 0, 0, 0, 45, 45};

// Five loudspeakers at ear level, then four of the same azimuths again one layer up. Without the
// elevations, entries 0 and 5 would be the same direction, −30.
constexpr double kAuro3D100Azimuths[] = {-30, 0, 30, -110, 110, -30, 30, -110, 110, 0};
// The last entry, at 90, is straight overhead, where the azimuth has no influence on the
// direction.
constexpr double kAuro3D100Elevations[] = {0, 0, 0, 0, 0, 30, 30, 30, 30, 90};

// Entries 10 and 11 are both at azimuth 180 and differ in elevation alone: 30 for the first and 0
// for the second. The ear level loudspeaker behind thus comes after the upper layer, so the layers
// are not contiguous in this table.
constexpr double kAuro3D130Azimuths[] = {-30, 0, 30, -110, 110, -30, 30, 0, -110, 110, 180, 180, 0};
constexpr double kAuro3D130Elevations[] = {0, 0, 0, 0, 0, 30, 30, 30, 30, 30, 30, 0, 90};

// Ten loudspeakers at ear level come first, then the upper layer with the overhead one inside it
// at index 13, and last three below ear level. The 22.2 layout uses the same 22 directions; its
// two LFE channels appear in kInfos alone.
constexpr double kSurround220Azimuths[] = {-52.5, 52.5, 0, -122.5, 122.5, -26.25, 26.25, -180, -90, 90,    -52.5,
                                           52.5,  0,    0, -122.5, 122.5, -90,    90,    -180, 0,   -52.5, 52.5};
// Entry 13 is the 90 in the middle of the 37.5 layer, so a loop over the upper layer by index
// range would include the overhead loudspeaker.
constexpr double kSurround220Elevations[] = {0,    0,    0,  0,    0,    0,    0,    0,    0,   0,   37.5,
                                             37.5, 37.5, 90, 37.5, 37.5, 37.5, 37.5, 37.5, -20, -20, -20};

// Rings from the bottom up: nine at steps of 40 degrees, nine more shifted by 20, five at steps of
// 72, and one overhead. The azimuth −90 of the last entry has no effect on its direction at
// elevation 90.
constexpr double kZorvoStudio1Azimuths[] = {0,   40,  80,   120,  160, -160, -120, -80, -40, 20,   60,  100,
                                            140, 180, -140, -100, -60, -20,  0,    72,  144, -144, -72, -90};
// Nine entries at −5, nine at 26, five at 57 and one at 90 make the 24 counted in kInfos.
constexpr double kZorvoStudio1Elevations[] = {-5, -5, -5, -5, -5, -5, -5, -5, -5, 26, 26, 26,
                                              26, 26, 26, 26, 26, 26, 57, 57, 57, 57, 57, 90};

// A copy of the first nine entries of kZorvoStudio1Azimuths, so a change there must be repeated
// here. The full layout puts this ring at −5 degrees, while the low ring layout has no elevation
// table.
constexpr double kZorvoStudio1LowRingAzimuths[] = {0, 40, 80, 120, 160, -160, -120, -80, -40};

// Ring sizes 9, 9, 5 and 1 as in kZorvoStudio1Azimuths, but with measured angles, so the steps
// within a ring are uneven. Loudspeaker 20, for example, is at azimuth 134, elevation 58.5 and
// distance 1.93.
constexpr double kZorvoStudio4Azimuths[] = {0.5,   47.5,  83,   117.5, 157,   -158,   -117.5, -84,
                                            -45.5, 20.5,  63.5, 100.5, 138.5, -180,   -141,   -102,
                                            -60.5, -20.5, 0,    71,    134,   -135.5, -71,    0};
// Elevations vary slightly within a ring, 31 to 32 in the second and 58 to 60 in the third, so
// rings cannot be told apart by testing for equal values.
constexpr double kZorvoStudio4Elevations[] = {0,    0,    0,  0,    0,    0,  0,  0,  0,    32,   31.5, 31,
                                              31.5, 31.5, 31, 31.5, 31.5, 32, 60, 58, 58.5, 59.5, 59.5, 90};
// Stored as float, unlike the other distance tables, and therefore handed over in a separate
// member of LayoutDirections. Turning these into double literals would change the values slightly,
// because 1.61f widened to double is not 1.61.
constexpr float kZorvoStudio4Distances[] = {1.61f, 1.65f, 1.61f, 1.86f, 1.7f,  1.69f, 1.83f, 1.59f,
                                            1.63f, 1.62f, 1.64f, 1.68f, 1.65f, 1.65f, 1.67f, 1.65f,
                                            1.65f, 1.62f, 1.91f, 1.94f, 1.93f, 1.91f, 1.92f, 1.95f};

// The first nine entries of kZorvoStudio4Azimuths, which lie at elevation 0 in the full table, so
// leaving out the elevations loses nothing.
constexpr double kZorvoStudio4LowRingAzimuths[] = {0.5, 47.5, 83, 117.5, 157, -158, -117.5, -84, -45.5};
// The first nine of kZorvoStudio4Distances; the two must be kept in step.
constexpr float kZorvoStudio4LowRingDistances[] = {1.61f, 1.65f, 1.61f, 1.86f, 1.7f, 1.69f, 1.83f, 1.59f, 1.63f};

// Seven loudspeakers at ear level and four at 45 degrees, the 7 and 4 of the name 7.4.0, make the
// 11 counted in kInfos. The lower seven go clockwise from −30, the upper four from −45.
constexpr double kBbc740Azimuths[] = {-30, 0, 30, 90, 135, -135, -90, -45, 45, 135, -135};
constexpr double kBbc740Elevations[] = {0, 0, 0, 0, 0, 0, 0, 45, 45, 45, 45};

// The four corners clockwise from the front left, first for the upper layer and then for the lower
// one, so loudspeaker i + 4 is directly below loudspeaker i.
constexpr double kCubeAzimuths[] = {-45, 45, 135, -135, -45, 45, 135, -135};
constexpr double kCubeElevations[] = {35, 35, 35, 35, -35, -35, -35, -35};

// Twelve at steps of 30 degrees, eight at steps of 45 starting at 22.5, then four at the
// diagonals. Back is written as −180, which is the same direction as 180, so angles should be
// compared modulo 360.
constexpr double kNotamSiriusAzimuths[] = {0,      30,     60,    90,    120,  150,  -180,  -150,
                                           -120,   -90,    -60,   -30,   22.5, 67.5, 112.5, 157.5,
                                           -157.5, -112.5, -67.5, -22.5, 45,   135,  -135,  -45};
// The three groups lie at 0, at about 34 to 35 and at about 63 to 65 degrees; the upper two are
// not exactly level.
constexpr double kNotamSiriusElevations[] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                             34.3, 34.8, 34.8, 34.7, 34.8, 34.2, 34.1, 34.5, 62.9, 63.4, 65.1, 63.7};
constexpr double kNotamSiriusDistances[] = {1.948, 1.961, 1.963, 1.873, 1.98,  1.976, 1.948, 1.941,
                                            1.948, 1.791, 1.911, 1.925, 1.947, 1.942, 1.955, 1.952,
                                            1.953, 1.946, 1.948, 1.946, 1.668, 1.667, 1.655, 1.658};

// Sixteen loudspeakers at ear level, eight at 35 degrees, four at 55 and one overhead. Left and
// right are not exact mirrors in the upper layers: −33 is paired with 34 and −64 with 65.
constexpr double kRadioFranceLabAzimuths[] = {-33,  -12,  12,   33,   55,  76,  102, 123,  146, 167,
                                              -167, -146, -123, -102, -76, -55, -23, 23,   65,  112,
                                              156,  -156, -112, -64,  -33, 34,  143, -143, 90};
constexpr double kRadioFranceLabElevations[] = {0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
                                                0, 35, 35, 35, 35, 35, 35, 35, 35, 55, 55, 55, 55, 90};
// The overhead loudspeaker, last in the list, is the nearest at 1.6; the ear level ring varies
// between 2.1 and 2.6.
constexpr double kRadioFranceLabDistances[] = {2.6, 2.2, 2.2, 2.6, 2.5, 2.1, 2.1, 2.5, 2.5, 2.1,
                                               2.1, 2.5, 2.5, 2.1, 2.1, 2.5, 2.5, 2.5, 2.5, 2.4,
                                               2.5, 2.5, 2.4, 2.5, 2,   2,   2,   2,   1.6};

// Follows the loudspeaker order of kSurround220Azimuths with other angles: entry 0 is −28.68 here
// and −52.5 there, and entry 13 is again the one overhead.
constexpr double kFranceTvLabAzimuths[] = {-28.68, 28.68, 0,      -131.42, 131.42, -17.78, 17.78,   -180,
                                           -73.61, 73.61, -34.21, 34.21,   0,      0,      -131.42, 131.42,
                                           -73.61, 73.61, -180,   0,       -34.21, 34.21};
// Entry 13 is close to overhead at 87.32 but not exactly there, so its azimuth still counts. The
// last two entries form a left-right pair whose elevations differ in the third decimal, which
// makes an exact test for symmetry fail.
constexpr double kFranceTvLabElevations[] = {1.51,  1.51,  1.72,  2.02,   2.02,  1.64,      1.64,  -1.9,
                                             2.58,  2.58,  15.87, 15.87,  17.97, 87.32,     20.77, 20.77,
                                             25.88, 25.88, 4.08,  -20.67, -18.3, -18.302691};
constexpr double kFranceTvLabDistances[] = {3.02, 3.02, 2.65, 2.26, 2.26, 2.78, 2.78, 1.5, 1.77, 1.77, 3.14,
                                            3.14, 2.78, 1.07, 2.42, 2.42, 1.96, 1.96, 1.5, 2.83, 3.18, 3.18};

// Most angles run from 0 to 360 instead of −180 to 180, with −27 as an exception. The values 332
// and −27 are thus one degree apart, so they have to be wrapped before they are compared or
// sorted.
constexpr double kZkmKubusAzimuths[] = {179, 200, 228, 254, 288, 303, 332, 0,   25,  55, 71,  102, 130, 157, 192,
                                        218, 229, 267, 305, -27, 349, 10,  27,  56,  90, 126, 150, 164, 201, 240,
                                        290, 332, 28,  67,  118, 152, 203, 262, 339, 20, 98,  160, 0};
// The elevations rise in broad bands, 3 to 12, then 18 to 29, then 36 to 45 and 53 to 64, up to
// the last loudspeaker at 90.
constexpr double kZkmKubusElevations[] = {8,  5,  9,  12, 11, 9,  5,  3,  5,  9,  11, 11, 8,  5,  20,
                                          18, 23, 29, 24, 19, 22, 22, 19, 23, 26, 22, 18, 20, 37, 44,
                                          45, 39, 38, 44, 43, 36, 54, 64, 53, 53, 64, 55, 90};
constexpr double kZkmKubusDistances[] = {8.89, 9.42, 8.05, 6.31, 6.48, 7.57, 10.14, 8.97, 10.16, 7.89, 6.84,
                                         6.72, 8.49, 9.52, 8.01, 8.7,  7.11, 5.66,  6.8,  8.04,  7.5,  7.6,
                                         8.04, 7.02, 6.04, 7.26, 9.91, 8.06, 6.88,  6.02, 5.87,  6.58, 6.74,
                                         5.98, 6.11, 7.08, 5.54, 5,    5.66, 5.7,   5.01, 5.52,  5.15};

// Ordered from the top down, unlike the other domes here: the overhead loudspeaker is entry 0,
// followed by a ring of six at steps of 60 degrees and two rings of twelve at steps of 30. The
// rings are listed anticlockwise.
constexpr double kSatosphereMontrealAzimuths[] = {0,    15,   -45,  -105, -165, 135, 75, 0,  -30, -60, -90,
                                                  -120, -150, 180,  150,  120,  90,  60, 30, 0,   -30, -60,
                                                  -90,  -120, -150, 180,  150,  120, 90, 60, 30};
// One entry at 90, six at 50.62, twelve at 28.12 and twelve at −5.62 make 31. Code that expects
// the overhead loudspeaker at the end would pick one of the lowest ring instead.
constexpr double kSatosphereMontrealElevations[] = {
    90,    50.62, 50.62, 50.62, 50.62, 50.62, 50.62, 28.12, 28.12, 28.12, 28.12, 28.12, 28.12, 28.12, 28.12, 28.12,
    28.12, 28.12, 28.12, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62, -5.62};

// Ten loudspeakers at steps of 36 degrees, then eight, four and one overhead. No loudspeaker is
// straight ahead at ear level, where the front pair is at ±18.
constexpr double kVilniusLmtaAzimuths[] = {-90, -54, -18, 18,  54,   90,   126, 162, -162, -126, -68, -23,
                                           22,  67,  112, 157, -158, -113, -90, 0,   90,   -180, -90};
constexpr double kVilniusLmtaElevations[] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  30, 30,
                                             30, 30, 30, 30, 30, 30, 60, 60, 60, 60, 90};
// The values follow the walls of a room more than a sphere: at ear level they range from 2.845 at
// the side to 4.68 near the back.
constexpr double kVilniusLmtaDistances[] = {2.93,   3.45,   4.56,   4.535,  3.38,   2.845,  3.495,  4.616,
                                            4.68,   3.61,   3.2667, 4.5486, 4.5486, 3.2667, 3.2667, 4.5486,
                                            4.5486, 3.2667, 3.2,    3.2,    3.2,    3.2,    2.85};

// Pairs are listed with the right side first, 30 before −30, the reverse of the other pairwise
// tables. Front and back come at the end of the lower layer, at indices 8 and 9, and at the end of
// the middle one.
constexpr double kGenevaCmeAzimuths[] = {30, -30, 45,  -45,  90, -90, 135, -135, 0,   180,
                                         60, -60, 120, -120, 0,  180, 45,  -45,  135, -135};
constexpr double kGenevaCmeElevations[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 35, 35, 35, 35, 35, 35, 72, 72, 72, 72};

// Three rings of eight; the upper and lower ring, entries 0 to 7 and 16 to 23, share their
// azimuths. These angles go with the 180 that GetLayoutDirections hands over as the last member
// for this layout, where the other cases have 0.
constexpr double kQmulPerformanceLabAzimuths[] = {157.7, 113,   65, 22,   -21.7, -67.3, -111.3, -157.5,
                                                  178.6, 134.6, 90, 43.5, 6,     -48.2, -90,    -131.9,
                                                  157.7, 113,   65, 22,   -21.7, -67.3, -111.3, -157.5};
// The ear level ring is in the middle, entries 8 to 15, and not at the start. The eight entries
// match the count that kInfos gives for QmulPerformanceLabEarLevel.
constexpr double kQmulPerformanceLabElevations[] = {29.2,   31.7,   31.6,   25.1,   25,     33.3,   33.3,   29.3,
                                                    0,      0,      0,      0,      0,      0,      0,      0,
                                                    -23.95, -31.65, -32.08, -25.36, -25.98, -31.26, -31.37, -24.72};
constexpr double kQmulPerformanceLabDistances[] = {3.72, 2.81, 2.8,  3.54, 3.58, 3.03, 3.06, 3.74,
                                                   3.4,  3.25, 2.36, 2.92, 3.33, 3.15, 2.34, 3.2,
                                                   3.6,  2.89, 2.88, 3.63, 3.66, 3.03, 2.94, 3.71};

// The front and back loudspeakers, entries 6 and 7, are raised to 22.5 degrees, so the ear level
// layer has no centre, just the three pairs at ±24, ±90 and ±150.
constexpr double kMusicUnit130Azimuths[] = {-24, 24, -90, 90, -150, 150, 0, 180, -45, 45, -135, 135, -90};
constexpr double kMusicUnit130Elevations[] = {0, 0, 0, 0, 0, 0, 22.5, 22.5, 45, 45, 45, 45, 90};
constexpr double kMusicUnit130Distances[] = {2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.1};

// A single horizontal line of 280 loudspeakers, listed clockwise from 171.3, just right of
// straight behind. The sign flips once where the list passes the back, from 179 to −179.8; that is
// a step of 1.2 degrees, not of 358.8, so differences between neighbours must be wrapped. The
// steps are uneven, and the list closes at 168.5.
constexpr double kHfmtHamburgAzimuths[] = {
    171.3,  172.4,  173.6,  174.7,  175.8,  176.9,  178,    179,    -179.8, -178.6, -177.3, -176.1, -174.8, -173.6,
    -172.4, -171.1, -169.9, -168.7, -167.5, -166.3, -165.2, -164,   -162.9, -161.7, -160.6, -159.5, -158.4, -157.3,
    -156.3, -155.2, -154.2, -153.2, -152.5, -152,   -151.5, -150.9, -150.4, -149.8, -149.2, -148.6, -148,   -147.3,
    -146.7, -146,   -145.2, -144.5, -143.7, -142.9, -142,   -141.1, -140.2, -139.2, -138.2, -137.2, -136.1, -135,
    -133.8, -132.6, -131.4, -130,   -128.7, -127.3, -125.8, -124.2, -122.6, -121,   -119.3, -117.5, -115.7, -113.8,
    -111.8, -109.8, -107.8, -105.7, -103.5, -101.4, -99.1,  -96.9,  -94.6,  -92.3,  -90,    -87.8,  -85.5,  -83.2,
    -81,    -78.8,  -76.6,  -74.4,  -72.3,  -70.3,  -68.3,  -66.3,  -64.4,  -62.6,  -60.8,  -59.1,  -57.4,  -55.8,
    -54.3,  -52.8,  -51.4,  -50,    -48.7,  -47.4,  -46.2,  -45,    -43.9,  -42.8,  -41.8,  -40.8,  -39.9,  -38.9,
    -38,    -37.2,  -36.4,  -35.6,  -34.8,  -34.1,  -33.4,  -32.7,  -32,    -31.4,  -30.8,  -30.2,  -29.6,  -29.1,
    -28.6,  -28,    -27,    -26,    -25,    -24,    -22.9,  -21.9,  -20.8,  -19.7,  -18.6,  -17.4,  -16.3,  -15.2,
    -14,    -12.8,  -11.6,  -10.4,  -9.2,   -8,     -6.8,   -5.6,   -4.3,   -3.1,   -1.9,   -0.6,   0.6,    1.9,
    3.1,    4.3,    5.6,    6.8,    8,      9.2,    10.4,   11.6,   12.8,   14,     15.2,   16.3,   17.4,   18.6,
    19.7,   20.8,   21.9,   22.9,   24,     25,     26,     27,     27.3,   27.8,   28.3,   28.8,   29.3,   29.9,
    30.5,   31,     31.7,   32.3,   33,     33.6,   34.4,   35.1,   35.9,   36.7,   37.5,   38.3,   39.2,   40.2,
    41.1,   42.1,   43.2,   44.3,   45.4,   46.6,   47.8,   49.1,   50.4,   51.8,   53.2,   54.7,   56.3,   57.9,
    59.5,   61.3,   63,     64.9,   66.8,   68.7,   70.7,   72.8,   74.9,   77,     79.2,   81.4,   83.6,   85.9,
    88.2,   90.4,   92.7,   95,     97.2,   99.5,   101.7,  103.8,  106,    108,    110.1,  112.1,  114,    115.9,
    117.7,  119.4,  121.1,  122.8,  124.3,  125.9,  127.3,  128.7,  130.1,  131.4,  132.7,  133.9,  135,    136.2,
    137.2,  138.3,  139.2,  140.2,  141.1,  142,    142.8,  143.7,  144.4,  145.2,  145.9,  146.6,  147.7,  149,
    150.3,  151.6,  152.9,  154.2,  155.5,  156.8,  159.9,  161.1,  162.4,  163.7,  164.9,  166.1,  167.3,  168.5};
// The distance swings between 2.47 and 5.38 on the way round, so the loudspeakers do not stand on
// a circle and the azimuths alone do not give their positions.
constexpr double kHfmtHamburgDistances[] = {
    4.66, 4.67, 4.68, 4.7,  4.71, 4.73, 4.75, 4.77, 4.78, 4.78, 4.79, 4.79, 4.8,  4.81, 4.82, 4.84, 4.86, 4.88, 4.9,
    4.92, 4.95, 4.97, 5,    5.04, 5.07, 5.1,  5.14, 5.18, 5.22, 5.26, 5.31, 5.36, 5.34, 5.25, 5.16, 5.07, 4.99, 4.9,
    4.82, 4.73, 4.65, 4.57, 4.49, 4.4,  4.32, 4.24, 4.16, 4.08, 4,    3.93, 3.85, 3.78, 3.7,  3.63, 3.56, 3.49, 3.42,
    3.35, 3.28, 3.22, 3.16, 3.1,  3.04, 2.98, 2.93, 2.88, 2.83, 2.78, 2.74, 2.69, 2.66, 2.62, 2.59, 2.56, 2.54, 2.51,
    2.5,  2.48, 2.47, 2.47, 2.47, 2.47, 2.47, 2.48, 2.5,  2.51, 2.53, 2.56, 2.59, 2.62, 2.65, 2.69, 2.73, 2.78, 2.82,
    2.87, 2.92, 2.98, 3.04, 3.09, 3.15, 3.22, 3.28, 3.35, 3.41, 3.48, 3.55, 3.63, 3.7,  3.77, 3.85, 3.92, 4,    4.08,
    4.16, 4.24, 4.32, 4.4,  4.48, 4.56, 4.65, 4.73, 4.81, 4.9,  4.99, 5.07, 5.16, 5.24, 5.25, 5.2,  5.16, 5.12, 5.08,
    5.04, 5,    4.97, 4.94, 4.9,  4.87, 4.85, 4.82, 4.8,  4.78, 4.76, 4.74, 4.72, 4.71, 4.7,  4.69, 4.68, 4.68, 4.68,
    4.68, 4.68, 4.68, 4.69, 4.7,  4.71, 4.72, 4.74, 4.76, 4.78, 4.8,  4.82, 4.85, 4.87, 4.9,  4.94, 4.97, 5,    5.04,
    5.08, 5.12, 5.16, 5.2,  5.25, 5.38, 5.29, 5.21, 5.12, 5.03, 4.95, 4.86, 4.78, 4.7,  4.61, 4.53, 4.45, 4.37, 4.29,
    4.21, 4.13, 4.05, 3.97, 3.9,  3.82, 3.75, 3.67, 3.6,  3.53, 3.46, 3.39, 3.33, 3.26, 3.2,  3.14, 3.08, 3.02, 2.96,
    2.91, 2.86, 2.81, 2.77, 2.72, 2.68, 2.65, 2.61, 2.58, 2.55, 2.53, 2.51, 2.49, 2.48, 2.47, 2.47, 2.47, 2.47, 2.47,
    2.48, 2.5,  2.52, 2.54, 2.56, 2.59, 2.62, 2.66, 2.7,  2.74, 2.78, 2.83, 2.88, 2.93, 2.99, 3.04, 3.1,  3.16, 3.22,
    3.29, 3.35, 3.42, 3.49, 3.56, 3.63, 3.7,  3.78, 3.85, 3.93, 4,    4.08, 4.16, 4.24, 4.32, 4.4,  4.48, 4.41, 4.4,
    4.4,  4.4,  4.4,  4.4,  4.41, 4.42, 4.44, 4.46, 4.48, 4.5,  4.52, 4.54, 4.57, 4.6};

// Positions as x, y, z in inches and not as angles, which is why this array has its own accessor
// and no case in GetLayoutDirections. The rows are grouped by height: 64 at z = 15, then 20 each
// at 105, 198 and 297. These runs match the counts of the four layer layouts in kInfos, so layer
// 2, for example, is rows 64 to 83, and the order of the groups must be kept.
constexpr CartesianInches kVirginiaTechCube[] = {
    {-247.8, 267.5, 15},   {-247.8, 234.9, 15},  {-247.8, 204.3, 15},   {-247.8, 172.6, 15},   {-247.8, 141, 15},
    {-247.8, 109.4, 15},   {-247.8, 77.8, 15},   {-247.8, 45.2, 15},    {-247.8, 14.5, 15},    {-247.8, -17.1, 15},
    {-247.8, -49.7, 15},   {-247.8, -80.3, 15},  {-247.8, -111.9, 15},  {-247.8, -144.6, 15},  {-247.8, -175.2, 15},
    {-247.8, -206.8, 15},  {-247.8, -239.4, 15}, {-247.8, -270, 15},    {-204.8, -296.9, 15},  {-173.2, -296.9, 15},
    {-141.6, -296.9, 15},  {-109.9, -296.9, 15}, {-78.3, -296.9, 15},   {-45.7, -296.9, 15},   {-15.1, -296.9, 15},
    {16.5, -296.9, 15},    {47.2, -296.9, 15},   {79.8, -296.9, 15},    {111.4, -296.9, 15},   {144, -296.9, 15},
    {174.6, -296.9, 15},   {206.3, -296.9, 15},  {248.3, -267.9, 15},   {248.3, -235.3, 15},   {248.3, -204.7, 15},
    {248.3, -173.1, 15},   {248.3, -140.5, 15},  {248.3, -109.9, 15},   {248.3, -78.2, 15},    {248.3, -45.6, 15},
    {248.3, -15, 15},      {248.3, 16.6, 15},    {248.3, 49.2, 15},     {248.3, 79.9, 15},     {248.3, 111.5, 15},
    {248.3, 145.1, 15},    {248.3, 174.7, 15},   {248.3, 206.3, 15},    {248.3, 239, 15},      {248.3, 269.6, 15},
    {205.4, 296.2, 15},    {173.8, 296.2, 15},   {141.2, 296.2, 15},    {110.5, 296.2, 15},    {78.9, 296.2, 15},
    {46.3, 296.2, 15},     {15.7, 296.2, 15},    {-15.9, 296.2, 15},    {-48.6, 296.2, 15},    {-79.2, 296.2, 15},
    {-110.8, 296.2, 15},   {-143.4, 296.2, 15},  {-174, 296.2, 15},     {-205.7, 296.2, 15},   {-241, 250.2, 105},
    {-241, 151.8, 105},    {-241, 50.3, 105},    {-241, -51.1, 105},    {-241, -153.6, 105},   {-241, -252, 105},
    {-152.4, -291.8, 105}, {-52, -291.8, 105},   {52.5, -291.8, 105},   {150.9, -291.8, 105},  {241.4, -252, 105},
    {241.4, -154.6, 105},  {241.4, -50.1, 105},  {241.4, 49.3, 105},    {241.4, 149.8, 105},   {241.4, 250.2, 105},
    {153.9, 291, 105},     {51.5, 291, 105},     {-50, 291, 105},       {-150.4, 291, 105},    {-243.4, 202, 198},
    {-243.4, 96.9, 198},   {-243.4, -0.2, 198},  {-243.4, -100.4, 198}, {-243.4, -200.5, 198}, {-208.9, -291.8, 198},
    {-104.7, -291.8, 198}, {-7.6, -291.8, 198},  {92.5, -291.8, 198},   {192.6, -291.8, 198},  {241.4, -201.5, 198},
    {241.4, -97.4, 198},   {241.4, -0.2, 198},   {241.4, 99.9, 198},    {241.4, 200, 198},     {203.8, 290.4, 198},
    {104.7, 290.4, 198},   {0.6, 290.4, 198},    {-99.5, 290.4, 198},   {-199.7, 290.4, 198},  {-132, 228.1, 297},
    {-36, 228.1, 297},     {36, 228.1, 297},     {132, 228.1, 297},     {-132, 114, 297},      {-36, 114, 297},
    {36, 114, 297},        {132, 114, 297},      {-132, -0.4, 297},     {-36, -0.4, 297},      {36, -0.4, 297},
    {132, -0.4, 297},      {-132, -114, 297},    {-36, -114, 297},      {36, -114, 297},       {132, -114, 297},
    {-132, -228.8, 297},   {-36, -228.8, 297},   {36, -228.8, 297},     {132, -228.8, 297},
};

} // namespace

// Registers the names of each layout, spelling variants included. No text stands under two types;
// a new name has to keep that, or one text would stand for two layouts. Channel lists such as "L C
// R Ls Rs" give the loudspeaker order of the matching azimuth table.
void AddLayoutNames(zsp::StringMap<Type>& map)
{
    map.Add(Type::Mono, {"mono", "1.0", "1."});
    map.Add(Type::Stereo, {"stereo", "2.0", "2.", "L R"});
    map.Add(Type::Stereo21, {"2.1"});
    map.Add(Type::LRS, {"LRS", "L R S"});
    map.Add(Type::LCRS, {"LCRS", "L C R S"});
    map.Add(Type::Quad, {"4.0", "4.", "quad", "quadri", "L R Ls Rs"});
    map.Add(Type::Quad41, {"4.1", "L R Ls Rs LFE"});
    // Plain "5.0" means the order with the centre second. The order L R C has to be asked for by
    // one of the TV names below; 5.1 works the same way.
    map.Add(Type::Surround50,
            {"5.0", "5.", "5.0 (Music)", "5.0-Music", "5.0 (LCRLsRs)", "5.0-LCRLsRs", "LCRLsRs", "L C R Ls Rs"});
    map.Add(Type::Surround50TV, {"5.0 (TV)", "5.0-TV", "5.0 (LRCLsRs)", "5.0-LRCLsRs", "LRCLsRs", "L R C Ls Rs"});
    map.Add(Type::Surround51,
            {"5.1", "5.1 (Music)", "5.1-Music", "5.1 (LCRLsRsLFE)", "5.1-LCRLsRsLFE", "LCRLsRsLFE", "L C R Ls Rs LFE"});
    map.Add(Type::Surround51TV,
            {"5.1 (TV)", "5.1-TV", "5.1 (LRCLsRsLFE)", "5.1-LRCLsRsLFE", "LRCLsRsLFE", "L R C Ls Rs LFE"});
    map.Add(Type::Surround60, {"6.0", "6.", "L C R Ls Rs Back"});
    map.Add(Type::Surround61, {"6.1", "L C R Ls Rs Back LFE"});
    map.Add(Type::Surround70, {"7.0", "7.", "L C R Ls Rs Lb Rb"});
    map.Add(Type::Surround71, {"7.1", "L C R Ls Rs Lb Rb LFE"});
    map.Add(Type::Octo80, {"8.0", "8."});
    map.Add(Type::Surround90, {"9.0", "9.", "L C R Ls Rs Lb Rb Lh Rh"});
    map.Add(Type::Surround91, {"9.1", "L C R Ls Rs Lb Rb Lh Rh LFE"});
    map.Add(Type::Auro3D100,
            {"10.0-Auro3D", "10.0 (Auro3D)", "10. (Auro3D)", "10.", "10.0", "L C R Lb Rb TpFL TpFR TpBL TpBR VOG"});
    map.Add(Type::Auro3D101, {"10.1-Auro3D", "10.1 (Auro3D)", "10.1", "L C R Lb Rb TpFL TpFR TpBL TpBR VOG LFE"});
    map.Add(Type::Auro3D130, {"13.0-Auro3D", "13.0 (Auro3D)", "13.", "L C R Lb Rb TpFL TpFR TpFC TpBL TpBR BC VOG"});
    map.Add(Type::Auro3D131, {"13.1-Auro3D", "13.1 (Auro3D)", "13.1"});
    map.Add(Type::Surround220, {"22.0", "22."});
    map.Add(Type::Surround222, {"22.2"});
    // The names without an addition mean the 24 loudspeakers alone; the LFE channel and the low
    // ring are separate types with names of their own.
    map.Add(Type::ZorvoStudio1, {"zorvo studio 1", "zorvo studio1", "studio1", "studio 1", "studio 1 HOA"});
    map.Add(Type::ZorvoStudio1WithLfe,
            {"zorvo studio 1 + LFE", "zorvo studio1 + LFE", "studio1 + LFE", "studio 1 + LFE", "studio 1 HOA + LFE"});
    map.Add(Type::ZorvoStudio1LowRing, {"zorvo studio 1 low ring", "zorvo studio1 low ring", "studio1 low ring",
                                        "zorvo studio 1 lower ring", "zorvo studio1 lower ring", "studio1 lower ring"});
    map.Add(Type::ZorvoStudio4, {"zorvo studio 4", "zorvo studio4", "studio4", "studio 4", "studio 4 HOA"});
    map.Add(Type::ZorvoStudio4LowRing, {"zorvo studio 4 low ring", "zorvo studio4 low ring", "studio4 low ring",
                                        "zorvo studio 4 lower ring", "zorvo studio4 lower ring", "studio4 lower ring"});
    // Both short forms count the layers, seven and four, and not a total of eleven.
    map.Add(Type::Bbc740, {"7.4.0", "7.4.", "bbc studio"});
    map.Add(Type::Cube, {"cube", "cuboid"});
    map.Add(Type::NotamSirius, {"notam studio sirius", "notam sirius", "sirius", "notam"});
    map.Add(Type::NotamSiriusWithLfe,
            {"notam studio sirius + LFE", "notam sirius + LFE", "sirius + LFE", "notam + LFE"});
    map.Add(Type::RadioFranceLab, {"radio france lab", "rf lab", "radio france lab - studio 115",
                                   "radio france - studio 115", "radio france studio 115"});
    map.Add(Type::RadioFranceLabWithLfe,
            {"radio france lab + LFE", "radio france lab - studio 115 + LFE", "radio france - studio 115 + LFE"});
    map.Add(Type::FranceTvLab, {"france tv lab", "ftv lab"});
    map.Add(Type::ZkmKubus, {"zkm kubus", "zkm kubus - klangdome", "zkm klangdome", "klangdome", "kubus"});
    map.Add(Type::SatosphereMontreal,
            {"satosphere montreal", "satosphere", "montreal satosphere", "sat", "sat montreal"});
    map.Add(Type::VilniusLmta, {"vilnius lmta", "lmta vilnius", "vilnius lithuanian academy of music and theatre"});
    map.Add(Type::EqualArea64, {"equalarea-64", "equalarea64"});
    map.Add(Type::GenevaCme,
            {"geneva cme", "geneva-cme", "cme geneva", "cme-geneva", "geneva Centre de Musique Electroacoustique",
             "geneva Haute Ecole de Musique", "geneve cme", "geneve-cme", "geneve Centre de Musique Electroacoustique",
             "geneve Haute Ecole de Musique"});
    map.Add(Type::HfmtHamburg, {"HfmtHamburg", "Hfmt Hamburg", "Hfmt-Hamburg", "Hamburg WFS"});
    map.Add(Type::QmulPerformanceLab, {"QMUL Performance Lab", "QMULPerformanceLab", "QMUL 24 speakers"});
    map.Add(Type::QmulPerformanceLabEarLevel,
            {"QMUL Performance Lab (ear level)", "QMULPerformanceLab (ear level)", "QMUL 8 speakers (ear level)",
             "QMUL Performance Lab (middle)", "QMULPerformanceLab (middle)", "QMUL 8 speakers (middle)"});
    map.Add(Type::MusicUnit130, {"music unit 13.0", "MU 13.0"});
    map.Add(Type::MusicUnit131, {"music unit 13.1", "MU 13.1"});
    map.Add(Type::VirginiaTechCube, {"virginia tech cube", "virginia tech cube 124.0", "VT Cube"});
    map.Add(Type::VirginiaTechCubeLayer1,
            {"virginia tech cube (layer 1)", "virginia tech cube 124.0 (layer 1)", "VT Cube (layer 1)"});
    map.Add(Type::VirginiaTechCubeLayer2, {"virginia tech cube (layer 2)", "VT Cube (layer 2)"});
    map.Add(Type::VirginiaTechCubeLayer3, {"virginia tech cube (layer 3)", "VT Cube (layer 3)"});
    map.Add(Type::VirginiaTechCubeLayer4, {"virginia tech cube (layer 4)", "VT Cube (layer 4)"});
    map.Add(Type::None, {"none"});
}

// Returns the counts for a layout, or a default Infos for a value outside the table instead of
// reading past its end.
StandardSpeakerLayout::Infos GetInfos(Type type)
{
    // The conversion to unsigned turns a negative value into a very large one, so the single
    // comparison below catches both ends.
    auto const index = static_cast<std::uint32_t>(type);
    return index < std::size(kInfos) ? kInfos[index] : StandardSpeakerLayout::Infos{};
}

// Gathers the tables of one layout. The members are, in order, azimuths, elevations, a number,
// distances as double, distances as float, and two more numbers; an empty pair of braces means
// that the layout has no such table. Layouts with and without LFE share a case, so a caller has to
// take the LFE channels from GetInfos: for Surround51 this gives five azimuths, while GetInfos
// reports 5 and 1.
LayoutDirections GetLayoutDirections(Type type)
{
    switch (type)
    {
    case Type::Mono:
        return {kMonoAzimuths, {}, 0, {}, {}, 1, 0};
    case Type::Stereo:
    case Type::Stereo21:
        return {kStereoAzimuths, {}, 0, {}, {}, 1, 0};
    case Type::LRS:
        return {kLRSAzimuths, {}, 0, {}, {}, 1, 0};
    case Type::LCRS:
        return {kLCRSAzimuths, {}, 0, {}, {}, 1, 0};
    case Type::Quad:
    case Type::Quad41:
        return {kQuadAzimuths, {}, 0, {}, {}, 1, 0};
    // Music and TV orders are separate cases because the position of the centre differs; the LFE
    // variant goes with its own order.
    case Type::Surround50:
    case Type::Surround51:
        return {kSurround50Azimuths, {}, 0, {}, {}, 1, 0};
    case Type::Surround50TV:
    case Type::Surround51TV:
        return {kSurround50TVAzimuths, {}, 0, {}, {}, 1, 0};
    case Type::Surround60:
    case Type::Surround61:
        return {kSurround60Azimuths, {}, 0, {}, {}, 1, 0};
    case Type::Surround70:
    case Type::Surround71:
        return {kSurround70Azimuths, {}, 0, {}, {}, 1, 0};
    case Type::Octo80:
        return {kOcto80Azimuths, {}, 0, {}, {}, 1, 0};
    case Type::Surround90:
    case Type::Surround91:
        return {kSurround90Azimuths, kSurround90Elevations, 0, {}, {}, 1, 0};
    case Type::Auro3D100:
    case Type::Auro3D101:
        return {kAuro3D100Azimuths, kAuro3D100Elevations, 0, {}, {}, 1, 0};
    case Type::Auro3D130:
    case Type::Auro3D131:
        return {kAuro3D130Azimuths, kAuro3D130Elevations, 0, {}, {}, 1, 0};
    case Type::Surround220:
    case Type::Surround222:
        return {kSurround220Azimuths, kSurround220Elevations, 0, {}, {}, 1, 0};
    case Type::ZorvoStudio1:
    case Type::ZorvoStudio1WithLfe:
        return {kZorvoStudio1Azimuths, kZorvoStudio1Elevations, 0, {}, {}, 1, 0};
    // No elevations are passed, although the same ring has −5 degrees in the full layout.
    case Type::ZorvoStudio1LowRing:
        return {kZorvoStudio1LowRingAzimuths, {}, 0, {}, {}, 1, 0};
    case Type::ZorvoStudio4:
        // The float distances go in the fifth member and the fourth stays empty; the low ring
        // below does the same.
        return {kZorvoStudio4Azimuths, kZorvoStudio4Elevations, 0, {}, kZorvoStudio4Distances, 1, 0};
    case Type::ZorvoStudio4LowRing:
        return {kZorvoStudio4LowRingAzimuths, {}, 0, {}, kZorvoStudio4LowRingDistances, 1, 0};
    case Type::Bbc740:
        return {kBbc740Azimuths, kBbc740Elevations, 0, {}, {}, 1, 0};
    case Type::Cube:
        return {kCubeAzimuths, kCubeElevations, 0, {}, {}, 1, 0};
    case Type::NotamSirius:
    case Type::NotamSiriusWithLfe:
        return {kNotamSiriusAzimuths, kNotamSiriusElevations, 0, kNotamSiriusDistances, {}, 1, 0};
    case Type::RadioFranceLab:
    case Type::RadioFranceLabWithLfe:
        return {kRadioFranceLabAzimuths, kRadioFranceLabElevations, 0, kRadioFranceLabDistances, {}, 1, 0};
    case Type::FranceTvLab:
        return {kFranceTvLabAzimuths, kFranceTvLabElevations, 0, kFranceTvLabDistances, {}, 1, 0};
    case Type::ZkmKubus:
        return {kZkmKubusAzimuths, kZkmKubusElevations, 0, kZkmKubusDistances, {}, 1, 0};
    case Type::SatosphereMontreal:
        // The sixth member is 8.94 where the other cases pass 1. This layout has no distance
        // table.
        return {kSatosphereMontrealAzimuths, kSatosphereMontrealElevations, 0, {}, {}, 8.94, 0};
    case Type::VilniusLmta:
        return {kVilniusLmtaAzimuths, kVilniusLmtaElevations, 0, kVilniusLmtaDistances, {}, 1, 0};
    case Type::GenevaCme:
        return {kGenevaCmeAzimuths, kGenevaCmeElevations, 0, {}, {}, 1, 0};
    case Type::QmulPerformanceLab:
        // The one case whose last member is not 0. It belongs with the azimuths of this table, so
        // the two must be changed together.
        return {
            kQmulPerformanceLabAzimuths, kQmulPerformanceLabElevations, 0, kQmulPerformanceLabDistances, {}, 1, 180};
    case Type::MusicUnit130:
    case Type::MusicUnit131:
        return {kMusicUnit130Azimuths, kMusicUnit130Elevations, 0, kMusicUnit130Distances, {}, 1, 0};
    case Type::HfmtHamburg:
        // One of the layouts with distances but no elevations, as the line is horizontal.
        return {kHfmtHamburgAzimuths, {}, 0, kHfmtHamburgDistances, {}, 1, 0};
    default:
        // Reached by None and also by layouts that do have loudspeakers: EqualArea64,
        // QmulPerformanceLabEarLevel and the Virginia Tech cube with its layers. An empty result
        // therefore does not mean that the layout is empty; GetInfos gives 64 for EqualArea64.
        return {};
    }
}

// Returns a view of all 124 positions, without a copy. The array has static storage, so the view
// stays valid for the whole run of the program.
std::span<CartesianInches const> GetVirginiaTechCube()
{
    return kVirginiaTechCube;
}

} // namespace Vorta::SpeakerLayoutTables
