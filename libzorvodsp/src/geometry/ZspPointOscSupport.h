// Internal helpers of the OSC forms of points and point arrays.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspVector.h"
#include "geometry/ZspCoordinatesFormat.h"

namespace zsp
{

class BoundedText;
class OscAddress;
class OscAddressPattern;
class OscMessage;
class Point3;

namespace PointOsc
{

// "/" + key for the prefix "/"; otherwise prefix + "/" + key (an empty prefix gives "/" + key).
// The key is the format's name, empty for a value outside the enumeration.
OscAddressPattern FormatAddress(String const& prefix, Coordinates::Format const& f);

// One double per argument when every argument is a number; otherwise none.
Vector<double> GetArgumentsAsNumbers(OscMessage const& m);

// The point from the message's numeric arguments in format f: false, p unchanged, without
// numeric values; the converter's count exception otherwise passes.
bool SetFromArguments(Point3& p, Coordinates::Format const& f, OscMessage const& m);
// The same without throwing: a wrong count writes the converter's text into `why` and gives
// false, p unchanged. Allocates nothing for up to OscArgumentList::kInline arguments.
bool SetFromArguments(Point3& p, Coordinates::Format const& f, OscMessage const& m, BoundedText& why);

// The index check of a message addressed below a prefix (/speaker/4/aed below /speaker): for an
// index part that is a whole number outside 1 … count, throws "invalid " + the prefix's first
// part + " index " + the quoted number + " ?"; for count 0 and an index "*" or "?", throws
// "there is no " + the prefix's first part; otherwise returns.
void DetectIndexError(OscMessage const& m, OscAddress const& prefix, unsigned long count);
// The same without throwing: the text written into `why` (true when refused). Allocates nothing.
bool DetectIndexError(OscMessage const& m, OscAddress const& prefix, unsigned long count, BoundedText& why) noexcept;

} // namespace PointOsc
} // namespace zsp
