#pragma once
// Coordinate formats of the older externals' position messages ("source", "speaker", "speakers",
// "listener", point lists): 22 keywords, writing points as atoms and reading them back, with the
// console messages of each reader (the object as sender). Main thread.

#include <maxsdk.h>

#include <string>
#include <vector>

#include "geometry/ZorvoDspGeometry.h"
#include "text/ZorvoDspString.h"

namespace legacy {

enum VortaCoordinateType : long {
    kVortaXyz = 0, kVortaXy, kVortaXInc, kVortaYInc, kVortaZInc, kVortaAde, kVortaAed, kVortaAe, kVortaAd,
    kVortaAz, kVortaAzim, kVortaAzimInc, kVortaElev, kVortaElevInc, kVortaDist, kVortaDistInc, kVortaDistMul,
    kVortaVorta3, kVortaWfs, kVortaX, kVortaY, kVortaZ, kVortaNumberOfCoordinateTypes
};

// Why a message was refused. While one exists on this thread, the errors of the position readers
// and of the viewers' message handlers (vorta_refuse) are kept in it, the first one as the reason,
// instead of being posted: the handler of the message then posts one line, its refusal with the
// atoms and that reason (Post). Refusals nest; the innermost one keeps the errors. Main thread,
// or the thread that delivers the message.
class VortaRefusal {
public:
    VortaRefusal();
    ~VortaRefusal();
    VortaRefusal(const VortaRefusal&) = delete;
    VortaRefusal& operator=(const VortaRefusal&) = delete;

    const std::string& Reason() const { return reason_; }
    // "<message> <atoms>(<reason>)", or without the parenthesis when nothing was kept.
    void Post(void* x, long argc, const t_atom* argv, const char* message) const;

private:
    friend void vorta_refuse(t_object* x, const char* format, ...);
    std::string reason_;
    VortaRefusal* outer_;
};

// Posts the error on x, or keeps it as the reason of the refusal in progress on this thread.
void vorta_refuse(t_object* x, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Posts "<message> <atoms>(<reason>)" on x (or keeps the reason for the refusal in progress).
void vorta_refuse_with_reason(void* x, long argc, const t_atom* argv, const char* message, const char* reason);
// The text that says why the atoms are no coordinates: the first one that is not a number, or
// that is too large for a float ("nan is not a number", "1e+39 is out of range").
std::string vorta_bad_number_text(long argc, const t_atom* argv);
// The same for the values of a point in the format `code`, the value named ("the azimuth nan is
// not a number"); empty when the values it takes are numbers.
std::string vorta_bad_coordinate_text(long code, long argc, const t_atom* argv);
// The same for a position message's atoms: an optional coordinate format keyword (ade without
// one), then its values; empty for an unknown keyword.
std::string vorta_bad_position_text(long argc, const t_atom* argv);

bool vorta_coordinate_type_from_symbol(const t_symbol* s, long& code);
bool vorta_coordinate_type_to_symbol(t_symbol*& s, long code);
t_symbol* vorta_coordinate_type_symbol(long code);  // "none" outside the table
long vorta_coordinate_value_count(long code);
// True for the nine formats a point can be written in.
bool vorta_coordinate_type_is_writable(long code);
void vorta_select_output_format(t_symbol* s, t_object* x, long& code, long& count, t_symbol*& format);

// Writes the point as float atoms; false (nothing written) for a format that is not written.
bool vorta_point_to_atoms(const zorvodsp::Point3& point, long code, long count, t_atom* atoms);
// Sends "speakers", the format's keyword and every point; a format that cannot be written goes
// out as "aed".
void vorta_viewer_outlet_positions(const float* points, long n, void* outlet, long code);

// Reads one point from the first atoms; false (point unchanged, nothing posted) for a bad code,
// too few atoms, or an atom that is no finite number.
bool vorta_atoms_to_point(zorvodsp::Point3& point, long code, long count, const t_atom* atoms);
bool vorta_parse_source_position(t_object* x, long numberOfSources, long argc, const t_atom* argv, long& index,
                                 zorvodsp::Point3& point);
bool vorta_parse_speaker_position(t_object* x, long numberOfSpeakers, long argc, const t_atom* argv,
                                  zorvodsp::Point3& point, long& index);
bool vorta_parse_listener_position(t_object* x, long argc, const t_atom* argv, zorvodsp::Point3& point);
bool vorta_parse_points_positions(t_object* x, long maximumPoints, long argc, const t_atom* argv,
                                  zorvodsp::Point3* points, long& numberRead);
bool vorta_parse_speakers_positions(t_object* x, long numberOfSpeakers, long argc, const t_atom* argv,
                                    std::vector<zorvodsp::Point3>& points);

zorvodsp::String vorta_library_version_text();
// A name starting with "/" as it is; any other joined to the user's home folder.
zorvodsp::String vorta_resolve_snapshot_path(const zorvodsp::String& name);

}  // namespace legacy
