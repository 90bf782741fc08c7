/*
 * Translates between Max atom lists and 3D points, in a set of coordinate formats named by a
 * leading keyword. The format table drives both directions: a keyword is looked up to get a code,
 * the code gives the number of values, and a switch on the code reads or writes the point. The
 * message parsers strip an optional index and keyword, check the count and then hand the values to
 * vorta_atoms_to_point. Failures go through vorta_refuse, which posts at once or, while a
 * VortaRefusal is alive on the thread, stores the reason so that one combined error can be posted
 * later.
 */
#include "VortaCoordinates.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ZorvoMaxAtoms.h"

#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {

using zorvodsp::Point3;
using zorvodsp::SphericalPoint;

namespace {

// One row per format. Names beyond count stay null, and the lookup in vorta_bad_coordinate_text
// stops at count, so it does not reach them.
struct Format {
    const char* keyword;
    long count;
    const char* names[3];  // what each value is, as a refusal names it
};

// A row's position is its code: the symbol lookup returns the index, and the switches compare it
// with the kVorta constants. A new or moved row therefore needs the same change in the order of
// those constants.
const Format kFormats[kVortaNumberOfCoordinateTypes] = {
    {"xyz", 3, {"x", "y", "z"}},
    {"xy", 2, {"x", "y"}},
    {"x++", 1, {"x step"}},
    {"y++", 1, {"y step"}},
    {"z++", 1, {"z step"}},
    {"ade", 3, {"azimuth", "distance", "elevation"}},
    {"aed", 3, {"azimuth", "elevation", "distance"}},
    {"ae", 2, {"azimuth", "elevation"}},
    {"ad", 2, {"azimuth", "distance"}},
    {"az", 1, {"azimuth"}},
    {"azim", 1, {"azimuth"}},
    {"azim++", 1, {"azimuth step"}},
    {"elev", 1, {"elevation"}},
    {"elev++", 1, {"elevation step"}},
    {"dist", 1, {"distance"}},
    {"dist++", 1, {"distance step"}},
    {"dist*=", 1, {"distance factor"}},
    {"vorta3", 3, {"azimuth", "distance", "elevation"}},
    {"wfs", 2, {"azimuth", "distance"}},
    {"x", 1, {"x"}},
    {"y", 1, {"y"}},
    {"z", 1, {"z"}}};

// Floor for dist, dist++ and dist*=. At distance 0 the point would be the origin and its direction
// would be lost, as azimuth and elevation are derived from x, y and z.
constexpr float kMinimumDistance = 0.00001f;

// A long, or a float that stays finite as the single-precision value the points hold.
bool isNumber(const t_atom& a) {
    if (a.a_type == A_LONG) return true;
    return a.a_type == A_FLOAT && std::isfinite(static_cast<float>(a.a_w.w_float));
}

// Call only after isNumber, since another atom type would be read as a float. Integers above 2^24
// are rounded: 16777217 becomes 16777216.
float number(const t_atom& a) {
    return a.a_type == A_LONG ? static_cast<float>(a.a_w.w_long) : static_cast<float>(a.a_w.w_float);
}

void setNavigation(Point3& p, float azimuth, float elevation, float distance) {
    zorvodsp::SetFromSpherical(p, SphericalPoint::FromNavigation(azimuth, elevation, distance));
}

float navigationalAzimuth(const Point3& p) { return zorvodsp::vorta_azimuth_from_angle(std::atan2(p.y, p.x)); }
float elevationDegrees(const Point3& p) { return zorvodsp::GetElevation(p) * zorvodsp::kRadiansToDegrees; }

void warnDefaultFormat(t_object* x) { object_warn(x, "using default coordinate type (ade)"); }

// A leading keyword is consumed; a leading symbol that is none fails; otherwise the default.
enum class Leading { keyword, defaulted, unknown };
// Advances argc and argv past a keyword it recognizes. On unknown they are left alone, so callers
// can still name argv[0] in their refusal. An empty list counts as defaulted and posts the warning
// too.
Leading readFormat(t_object* x, long& argc, const t_atom*& argv, long& code) {
    if (argc > 0 && argv[0].a_type == A_SYM) {
        if (!vorta_coordinate_type_from_symbol(argv[0].a_w.w_sym, code)) return Leading::unknown;
        --argc;
        ++argv;
        return Leading::keyword;
    }
    code = kVortaAde;
    warnDefaultFormat(x);
    return Leading::defaulted;
}

bool allNumbers(const t_atom* atoms, long n) {
    for (long i = 0; i < n; ++i)
        if (!isNumber(atoms[i])) return false;
    return true;
}


// Innermost refusal alive on this thread, or null. Each VortaRefusal links to the one before it,
// which makes a stack through the objects themselves; they must be destroyed in reverse order of
// creation, or this pointer would be left on a dead object.
thread_local VortaRefusal* refusalInProgress = nullptr;

}  // namespace

VortaRefusal::VortaRefusal() : outer_(refusalInProgress) { refusalInProgress = this; }

VortaRefusal::~VortaRefusal() { refusalInProgress = outer_; }

// Posts straight to the console, not through vorta_refuse, so the combined line is never swallowed
// by an outer refusal. The parenthesis appears only when a reason was collected.
void VortaRefusal::Post(void* x, long argc, const t_atom* argv, const char* message) const {
    const std::string atoms = argc > 0 && argv != nullptr ? zorvomax_atoms_to_text(argc, argv) : std::string();
    if (reason_.empty())
        object_error(static_cast<t_object*>(x), "%s %s", message, atoms.c_str());
    else
        object_error(static_cast<t_object*>(x), "%s %s(%s)", message, atoms.c_str(), reason_.c_str());
}

// The local refusal becomes the innermost one, so the vorta_refuse call stores the reason there
// and prints nothing; Post then writes message, atoms and reason as one error. Passing the reason
// through "%s" keeps a percent sign in it from being read as a format.
void vorta_refuse_with_reason(void* x, long argc, const t_atom* argv, const char* message, const char* reason) {
    VortaRefusal refusal;
    vorta_refuse(static_cast<t_object*>(x), "%s", reason);
    refusal.Post(x, argc, argv, message);
}

void vorta_refuse(t_object* x, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Text longer than 511 characters is cut, and the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (refusalInProgress == nullptr) {
        // The first reason wins: a later, more general refusal raised while the same VortaRefusal
        // is alive is dropped. The stored text is a copy, since the local buffer ends with this
        // call.
        object_error(x, "%s", text);
    } else if (refusalInProgress->reason_.empty()) {
        refusalInProgress->reason_ = text;
    }
}

namespace {
// Why value i of the atoms is no number ("nan is not a number"), after `name` when given.
std::string badNumberText(const t_atom& a, const char* name) {
    const std::string atom = zorvomax_atoms_to_text(1, &a);
    // The last character of the converted text is cut off, because the phrase appended below
    // brings its own space.
    const std::string text = atom.empty() ? std::string("a value") : atom.substr(0, atom.size() - 1);
    const bool large = a.a_type == A_FLOAT && !std::isnan(a.a_w.w_float);
    return (name != nullptr ? std::string("the ") + name + " " : std::string()) + text +
           (large ? " is out of range" : " is not a number");
}
}  // namespace

std::string vorta_bad_number_text(long argc, const t_atom* argv) {
    for (long i = 0; i < argc && argv != nullptr; ++i)
        if (!isNumber(argv[i])) return badNumberText(argv[i], nullptr);
    return std::string();
}

// Looks only at the values the format uses, so a bad atom after them is not reported. With xy and
// the atoms 1 foo bar, the result names foo as the y value. Empty means that no bad number was
// found, not that enough values are present. A code outside the table falls back to the check
// without names.
std::string vorta_bad_coordinate_text(long code, long argc, const t_atom* argv) {
    if (code < 0 || code >= kVortaNumberOfCoordinateTypes) return vorta_bad_number_text(argc, argv);
    const long values = std::min(argc, kFormats[code].count);
    for (long i = 0; i < values && argv != nullptr; ++i)
        if (!isNumber(argv[i])) return badNumberText(argv[i], kFormats[code].names[i]);
    return std::string();
}

std::string vorta_bad_position_text(long argc, const t_atom* argv) {
    if (argv == nullptr || argc <= 0) return std::string();
    long code = kVortaAde;
    if (argv[0].a_type == A_SYM) {
        // An unknown keyword gives an empty text here; the parsers refuse it with a message of
        // their own.
        if (!vorta_coordinate_type_from_symbol(argv[0].a_w.w_sym, code)) return std::string();
        --argc;
        ++argv;
    }
    return vorta_bad_coordinate_text(code, argc, argv);
}

namespace {
// A reader's error followed by why its values are no coordinates, the value named.
void postReadError(t_object* x, const char* text, long code, long count, const t_atom* atoms) {
    const std::string why = vorta_bad_coordinate_text(code, count, atoms);
    if (why.empty())
        vorta_refuse(x, "%s", text);
    else
        vorta_refuse(x, "%s: %s", text, why.c_str());
}
}  // namespace

bool vorta_coordinate_type_from_symbol(const t_symbol* s, long& code) {
    if (s == nullptr) return false;
    for (long i = 0; i < kVortaNumberOfCoordinateTypes; ++i) {
        // gensym returns the same pointer for the same text, so comparing pointers compares names.
        // When nothing matches, code keeps its former value.
        if (gensym(kFormats[i].keyword) == s) {
            code = i;
            return true;
        }
    }
    return false;
}

bool vorta_coordinate_type_to_symbol(t_symbol*& s, long code) {
    if (code < 0 || code >= kVortaNumberOfCoordinateTypes) return false;
    s = gensym(kFormats[code].keyword);
    return true;
}

t_symbol* vorta_coordinate_type_symbol(long code) {
    t_symbol* s = nullptr;
    return vorta_coordinate_type_to_symbol(s, code) ? s : gensym("none");
}

long vorta_coordinate_value_count(long code) {
    return code >= 0 && code < kVortaNumberOfCoordinateTypes ? kFormats[code].count : 0;
}

// Must list the same codes as the switch in vorta_point_to_atoms. The others change one part of an
// existing point and cannot describe a point alone.
bool vorta_coordinate_type_is_writable(long code) {
    switch (code) {
        case kVortaXyz: case kVortaXy: case kVortaAde: case kVortaAed: case kVortaAe: case kVortaAd: case kVortaAz:
        case kVortaVorta3: case kVortaWfs: return true;
        default: return false;
    }
}

void vorta_select_output_format(t_symbol* s, t_object* x, long& code, long& count, t_symbol*& format) {
    if (!vorta_coordinate_type_from_symbol(s, code)) {
        object_warn(x, "unknown coordinate type: %s. using default coordinate type (ade)", s != nullptr ? s->s_name : "");
        code = kVortaAed;
    }
    count = vorta_coordinate_value_count(code);
    format = vorta_coordinate_type_symbol(code);
}

// The caller provides room for as many atoms as the format has values, up to three. A code that
// cannot be written returns false and leaves the atoms untouched.
bool vorta_point_to_atoms(const Point3& p, long code, long /*count*/, t_atom* atoms) {
    const float azimuth = navigationalAzimuth(p);
    const float elevation = elevationDegrees(p);
    const float distance = zorvodsp::GetNorm(p);
    float values[3];
    long n = 0;
    switch (code) {
        case kVortaXyz: values[0] = p.x, values[1] = p.y, values[2] = p.z, n = 3; break;
        case kVortaXy: values[0] = p.x, values[1] = p.y, n = 2; break;
        case kVortaAde: values[0] = azimuth, values[1] = distance, values[2] = elevation, n = 3; break;
        case kVortaAed: values[0] = azimuth, values[1] = elevation, values[2] = distance, n = 3; break;
        case kVortaAe: values[0] = azimuth, values[1] = elevation, n = 2; break;
        case kVortaAd: values[0] = azimuth, values[1] = distance, n = 2; break;
        case kVortaAz: values[0] = azimuth, n = 1; break;
        // vorta3 carries the azimuth with the opposite sign; vorta_atoms_to_point negates it again
        // on the way in.
        case kVortaVorta3: values[0] = -azimuth, values[1] = distance, values[2] = elevation, n = 3; break;
        case kVortaWfs:
            // A point on the positive x axis has the angle 0 and gives 0 + 270 = 270.
            values[0] = zorvodsp::WrapAngle(std::atan2(p.y, p.x) * zorvodsp::kRadiansToDegrees + 270.0f, 360.0f);
            values[1] = distance;
            n = 2;
            break;
        default: return false;
    }
    for (long i = 0; i < n; ++i) atom_setfloat(&atoms[i], values[i]);
    return true;
}

void vorta_viewer_outlet_positions(const float* points, long n, void* outlet, long code) {
    if (n <= 0 || outlet == nullptr || points == nullptr) return;
    // Replaced before the count is taken, so that the keyword, the list size and the values
    // written below agree on one format.
    if (!vorta_coordinate_type_is_writable(code)) code = kVortaAed;
    const long count = vorta_coordinate_value_count(code);
    // One atom for the keyword, then the values point after point: 8 points in aed need 1 + 8 * 3
    // = 25 atoms, and point 2 starts at atom 7.
    std::vector<t_atom> atoms(static_cast<std::size_t>(1 + n * count));
    atom_setsym(&atoms[0], vorta_coordinate_type_symbol(code));
    for (long i = 0; i < n; ++i)
        vorta_point_to_atoms(zorvodsp::GetPoint(points, static_cast<int>(i)), code, count,
                             &atoms[static_cast<std::size_t>(1 + i * count)]);
    outlet_anything(outlet, gensym("speakers"), static_cast<short>(atoms.size()), atoms.data());
}

// The point is input as well as output: the step formats and the single-value ones such as x or
// azim start from what it holds, so it must be initialized. Atoms beyond the needed number are
// ignored. A bad code, too few atoms or a value that is no number returns false before the point
// is touched.
bool vorta_atoms_to_point(Point3& p, long code, long count, const t_atom* atoms) {
    if (code < 0 || code >= kVortaNumberOfCoordinateTypes) return false;
    const long needed = kFormats[code].count;
    if (count < needed || atoms == nullptr || !allNumbers(atoms, needed)) return false;
    const float v0 = number(atoms[0]);
    // Values the format does not have are set to 0 and their atoms are not read, since the list
    // may end there.
    const float v1 = needed > 1 ? number(atoms[1]) : 0.0f;
    const float v2 = needed > 2 ? number(atoms[2]) : 0.0f;
    switch (code) {
        case kVortaXyz: p = Point3::Cartesian(v0, v1, v2); break;
        case kVortaXy: p = Point3::Cartesian(v0, v1, 0.0f); break;
        case kVortaXInc: p.x += v0; break;
        case kVortaYInc: p.y += v0; break;
        case kVortaZInc: p.z += v0; break;
        // The value order differs from setNavigation's azimuth, elevation, distance: ade sends its
        // second value as distance and its third as elevation.
        case kVortaAde: setNavigation(p, v0, v2, v1); break;
        case kVortaAed: setNavigation(p, v0, v1, v2); break;
        // Formats without a distance put the point at distance 1, and those without an elevation
        // at elevation 0. So az rebuilds the whole point, whereas azim starts from the current
        // one.
        case kVortaAe: setNavigation(p, v0, v1, 1.0f); break;
        case kVortaAd: setNavigation(p, v0, 0.0f, v1); break;
        case kVortaAz: setNavigation(p, v0, 0.0f, 1.0f); break;
        case kVortaAzim: zorvodsp::SetNavigationalAzimuth(p, v0); break;
        case kVortaAzimInc: zorvodsp::RotateNavigationalAzimuth(p, v0); break;
        case kVortaElev: zorvodsp::SetNavigationalElevation(p, v0); break;
        case kVortaElevInc: zorvodsp::AddNavigationalElevation(p, v0); break;
        // The sign is dropped here, so dist -3 gives 3. The two relative forms below clamp
        // instead: dist++ -5 at distance 2 gives -3 and ends at 0.00001.
        case kVortaDist: zorvodsp::SetDistance(p, zorvodsp::Max(std::fabs(v0), kMinimumDistance)); break;
        case kVortaDistInc: zorvodsp::SetDistance(p, zorvodsp::Max(zorvodsp::GetNorm(p) + v0, kMinimumDistance)); break;
        case kVortaDistMul: zorvodsp::SetDistance(p, zorvodsp::Max(zorvodsp::GetNorm(p) * v0, kMinimumDistance)); break;
        case kVortaVorta3: setNavigation(p, -v0, v2, v1); break;
        case kVortaWfs: setNavigation(p, -v0, 0.0f, v1); break;
        case kVortaX: p.x = v0; break;
        case kVortaY: p.y = v0; break;
        case kVortaZ: p.z = v0; break;
        default: return false;
    }
    return true;
}

bool vorta_parse_source_position(t_object* x, long numberOfSources, long argc, const t_atom* argv, long& index,
                                 Point3& point) {
    if (argv == nullptr) argc = 0;
    long i = 0;
    // A leading integer is taken as the 1-based source number, even when it was meant as a
    // coordinate: in the list 1 2 3, only 2 and 3 are left as values. Without one the first source
    // is meant.
    if (argc > 0 && argv[0].a_type == A_LONG) {
        i = static_cast<long>(argv[0].a_w.w_long) - 1;
        --argc;
        ++argv;
    }
    if (i < 0 || i >= numberOfSources) {
        vorta_refuse(x, "invalid source index %ld", i + 1);
        return false;
    }
    // Stored before the coordinates are read, so the caller's index can change even when the
    // result is false.
    index = i;
    long code = kVortaAde;
    if (readFormat(x, argc, argv, code) == Leading::unknown) {
        vorta_refuse(x, "unknown coordinate type %s", argv[0].a_w.w_sym->s_name);
        return false;
    }
    // vorta3 alone accepts shortened lists, which is why it is handled before the general count
    // check.
    if (code == kVortaVorta3) {
        if (argc >= 3) {
            if (vorta_atoms_to_point(point, code, argc, argv)) return true;
        } else if (argc == 2 && allNumbers(argv, 2)) {
            // Two values are azimuth and distance. The present elevation is computed as an
            // argument, before setNavigation overwrites the point.
            setNavigation(point, -number(argv[0]), elevationDegrees(point), number(argv[1]));
            return true;
        } else if (argc == 1 && allNumbers(argv, 1)) {
            zorvodsp::SetNavigationalAzimuth(point, -number(argv[0]));
            return true;
        }
        postReadError(x, "error reading source coordinates", code, argc, argv);
        return false;
    }
    const long c = vorta_coordinate_value_count(code);
    if (argc < c) {
        vorta_refuse(x, "not enough source coordinates. expected %ld coordinates", c);
        return false;
    }
    if (argc > c) object_warn(x, "too many source coordinates. only %ld coordinates will be read", c);
    if (!vorta_atoms_to_point(point, code, argc, argv)) {
        postReadError(x, "error reading source coordinates", code, c, argv);
        return false;
    }
    return true;
}

namespace {
// One loudspeaker or the listener: format, count check, read.
bool parseOne(t_object* x, long argc, const t_atom* argv, Point3& point, const char* invalid, const char* tooMany,
              const char* readError) {
    long code = kVortaAde;
    if (readFormat(x, argc, argv, code) == Leading::unknown) {
        vorta_refuse(x, "unknown coordinate type %s", argv[0].a_w.w_sym->s_name);
        return false;
    }
    const long c = vorta_coordinate_value_count(code);
    if (argc < c) {
        // A valid code is certain here, so the table can be indexed directly. Two values after xyz
        // give "xyz takes 3 values" behind the invalid text.
        vorta_refuse(x, "%s: %s takes %ld values", invalid, kFormats[code].keyword, c);
        return false;
    }
    if (argc > c) object_warn(x, tooMany, 1L);
    if (!vorta_atoms_to_point(point, code, argc, argv)) {
        postReadError(x, readError, code, c, argv);
        return false;
    }
    return true;
}
}  // namespace

bool vorta_parse_speaker_position(t_object* x, long numberOfSpeakers, long argc, const t_atom* argv, Point3& point,
                                  long& index) {
    if (argv == nullptr) argc = 0;
    // Without a leading integer the caller's index is left as it was, unlike the source parser,
    // which falls back to the first source.
    if (argc > 0 && argv[0].a_type == A_LONG) {
        const t_atom_long v = argv[0].a_w.w_long;
        if (v - 1 < 0 || v - 1 >= numberOfSpeakers) {
            vorta_refuse(x, "invalid speaker index %ld", static_cast<long>(v));
            return false;
        }
        index = static_cast<long>(v - 1);
        --argc;
        ++argv;
    }
    return parseOne(x, argc, argv, point, "invalid speaker message",
                    "too many loudspeakers positions. only %ld position will be read", "error reading speaker position");
}

bool vorta_parse_listener_position(t_object* x, long argc, const t_atom* argv, Point3& point) {
    if (argv == nullptr) argc = 0;
    return parseOne(x, argc, argv, point, "invalid listener message",
                    "too many listener positions. only %ld position will be read", "error reading listener position");
}

// Reads up to maximumPoints groups of values into the caller's array. Points before a failing
// group stay written, and surplus groups are skipped with a warning.
bool vorta_parse_points_positions(t_object* x, long maximumPoints, long argc, const t_atom* argv, Point3* points,
                                  long& numberRead) {
    if (argv == nullptr) argc = 0;
    long code = kVortaAde;
    if (argc > 0 && argv[0].a_type == A_SYM) {
        if (!vorta_coordinate_type_from_symbol(argv[0].a_w.w_sym, code)) {
            vorta_refuse(x, "unknown coordinate type %s", argv[0].a_w.w_sym->s_name);
            numberRead = 0;
            return false;
        }
        --argc;
        ++argv;
    } else if (argc > 0) {
        warnDefaultFormat(x);
    } else {
        // An empty list is a success with no points, and the default format warning is not posted
        // for it.
        numberRead = 0;
        return true;
    }
    const long c = vorta_coordinate_value_count(code);
    if (argc > maximumPoints * c)
        object_warn(x, "too many point positions. only %ld positions will be read", maximumPoints);
    long read = 0;
    for (long at = 0; at < argc && read < maximumPoints; at += c) {
        // Passing the atoms that remain lets an incomplete last group fail: xyz with 7 values
        // reads two points and then refuses the third with "not enough values".
        if (!vorta_atoms_to_point(points[read], code, argc - at, argv + at)) {
            const std::string why = vorta_bad_coordinate_text(code, std::min(c, argc - at), argv + at);
            vorta_refuse(x, "error reading %ld th point position: %s", read + 1,
                         why.empty() ? "not enough values" : why.c_str());
            return false;
        }
        ++read;
    }
    numberRead = read;
    return true;
}

bool vorta_parse_speakers_positions(t_object* x, long numberOfSpeakers, long argc, const t_atom* argv,
                                    std::vector<Point3>& points) {
    if (argv == nullptr) argc = 0;
    long code = kVortaAde;
    if (readFormat(x, argc, argv, code) == Leading::unknown) {
        vorta_refuse(x, "unknown coordinate type %s", argv[0].a_w.w_sym->s_name);
        return false;
    }
    const long c = vorta_coordinate_value_count(code);
    // Checked before the resize, so a list that is too short leaves the caller's points alone.
    if (argc < numberOfSpeakers * c) {
        vorta_refuse(x, "not enough loudspeakers positions. expected %ld loudspeakers positions", numberOfSpeakers);
        return false;
    }
    if (argc > numberOfSpeakers * c)
        object_warn(x, "too many loudspeakers positions. only %ld positions will be read", numberOfSpeakers);
    zorvodsp::ResizeOrThrow(points, static_cast<std::size_t>(numberOfSpeakers > 0 ? numberOfSpeakers : 0));
    for (long i = 0; i < numberOfSpeakers; ++i) {
        // The count check guarantees a full group for each speaker, so a failure here comes from a
        // value that is no number, and the reason text is not empty. The vector is already resized
        // by then, and earlier points are overwritten.
        if (!vorta_atoms_to_point(points[static_cast<std::size_t>(i)], code, c, argv + i * c)) {
            vorta_refuse(x, "error reading %ld th speaker position: %s", i + 1,
                         vorta_bad_coordinate_text(code, c, argv + i * c).c_str());
            return false;
        }
    }
    return true;
}

zorvodsp::String vorta_library_version_text() {
    return zorvodsp::String(4) + "." + zorvodsp::String(7) + "." + zorvodsp::String(6);
}

zorvodsp::String vorta_resolve_snapshot_path(const zorvodsp::String& name) {
    // Only a leading slash marks a path as complete. Other names, also ones with folders such as
    // sets/a, are placed below the home directory and not the working directory.
    if (name.StartsWith('/')) return name;
    return zorvodsp::File::Join(zorvodsp::File::GetHomeDirectory(), name);
}

}  // namespace legacy
