#pragma once
// The vocabulary of the older ambisonic code: normalisations, evaluation precision, channel
// orderings, channel counts per order (dimension 2: circular harmonics, 3: spherical; any other
// dimension has no channels) and the names users give them. Names are matched exactly, case
// included; the tables are built once, on first use.

#include <cstdint>

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

enum HoaNormalization : int32_t { Unnormalized = 0, SN3D = 1, SN2D = 2, N3D = 3, N2D = 4, FuMa = 5, RONB = 6 };
enum HoaPrecision : int32_t { PrecisePrecision = 0, FastPrecision = 1 };
// Increasing: degrees -l..+l within an order; alternate: +l, -l, +(l-1), ..., and 0 last in 3D.
enum HoaChannelOrdering : int32_t { IncreasingDegrees = 0, AlternateDegrees = 1 };

// Unknown names give SN3D, and precise.
int32_t NormalizationFromString(const String& name);
int32_t PrecisionFromString(const String& name);

bool IsNormalizationValidFor2D(int32_t normalization);
bool IsNormalizationValidFor3D(int32_t normalization);
// True when the float equals its truncation to an unsigned 32-bit integer (never for negatives).
bool IsNonNegativeInteger(float value);

int HoaNumChannels(int order, int dimension);
bool IsValidHoaChannelCount(int count, int dimension);
// -1 for a count that is no channel count of an order in that dimension.
int HoaOrderFromNumChannels(int count, int dimension);
// Order and degree of a channel index; another dimension leaves them (but for channel 0) as they
// were, another ordering leaves the degree.
void HoaChannelToOrderDegree(int channel, int dimension, int ordering, int& order, int& degree);
String HoaOrderDegreeName(int order, int degree);  // "Y(1,-1)"
String HoaChannelName(int channel, int dimension, int ordering);

}  // namespace zorvodsp
}  // namespace legacy
