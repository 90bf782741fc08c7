// What the parts of the panners' OSC receiver share: the addresses they compare with (built once
// for the process), the argument forms and the panner type groups. Internal to the receiver.
#pragma once

#include "common/ZspExceptions.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaPan.h"

#include <cstdint>

// Every failure of the receiver is reported under one location, whichever file raised it.
#define VORTA_PAN_OSC_HERE ::zsp::SourceLineInfo("VortaPanOsc", __LINE__)

namespace Vorta::PanOsc
{

// The addresses of more than one part, and the one-part words that have no shared pattern of
// the library. The one-part words of the library are zsp::CommonPatterns.
struct Addresses
{
    zsp::OscAddress crossfadeDuration{"/crossfade/duration"};
    zsp::OscAddress crossfadeType{"/crossfade/type"};
    zsp::OscAddress divergenceRadius{"/divergence/radius"};
    zsp::OscAddress exportTriplets{"/export/triplets"};
    zsp::OscAddress headRadius{"/head/radius"};
    zsp::OscAddress interpolationMode{"/interpolation/mode"};
    zsp::OscAddress interpolationTime{"/interpolation/time"};
    zsp::OscAddress itdLatencyMode{"/itd/latencymode"};
    zsp::OscAddress itdScaling{"/itd/scaling"};
    zsp::OscAddress itdType{"/itd/type"};
    zsp::OscAddress neckHeight{"/neck/height"};
    zsp::OscAddress nearfieldFile{"/file"};
    zsp::OscAddress nearfieldFilters{"/filters"};
    zsp::OscAddress nearfieldCrossEars{"/crossears"};
    zsp::OscAddress nearfieldAttenuation{"/attenuation"};
    zsp::OscAddress nearfieldDelayCorrection{"/delay/correction"};
    zsp::OscAddress nearfieldGainCorrection{"/gain/correction"};
    zsp::OscAddress nearfieldRadius{"/radius"};
    zsp::OscAddress nfcHighpass{"/nfc/highpass"};
    zsp::OscAddress phantomNadir{"/phantom/nadir"};
    zsp::OscAddress phantomZenith{"/phantom/zenith"};
    zsp::OscAddress rampTime{"/ramp/time"};
    zsp::OscAddress sourceNumber{"/source/number"};
    zsp::OscAddress speakerNumber{"/speaker/number"};
    zsp::OscAddress spreadLaw{"/spread/law"};
    zsp::OscAddress spreadMode{"/spread/mode"};
    zsp::OscAddress spreadOmni{"/spread/omni"};
    zsp::OscAddress torsoRadius{"/torso/radius"};
    zsp::OscAddress torsoReflection{"/torso/reflection"};
    zsp::OscAddress triangulationMode{"/triangulation/mode"};
};

// Built on first use (thread-safe), kept until the process ends.
Addresses const& GetAddresses();

// ---- argument forms (each exactly as many arguments as it names) ----
// T, F, i or h.
bool IsBoolean(zsp::OscMessage const& message) noexcept;
// One i, h, f or d.
bool IsNumber(zsp::OscMessage const& message) noexcept;
// One i, h, f or d holding a whole value from 0 up.
bool IsUnsigned(zsp::OscMessage const& message) noexcept;
bool IsString(zsp::OscMessage const& message) noexcept;
// Exactly `count` numbers.
bool AreNumbers(zsp::OscMessage const& message, unsigned long count) noexcept;

// T and F as they are; an integer is true only when it equals 1.
bool BooleanValue(zsp::OscMessage const& message) noexcept;
double NumberValue(zsp::OscMessage const& message) noexcept;
// Values beyond the 32-bit range saturate, so that they never alias a small count.
unsigned int UnsignedValue(zsp::OscMessage const& message) noexcept;
zsp::String const& StringValue(zsp::OscMessage const& message) noexcept;

// ---- panner type groups ----
std::int32_t ValueOf(Pan::Type const& type) noexcept;
// Outputs not fed through a loudspeaker layout: binaural, stereo, B-format, HOA, NFC-HOA.
bool IsFixedOutputType(Pan::Type const& type) noexcept;
// binaural, sphericalheadmodel, snowmanmodel, nearfieldbinaural.
bool IsBinauralType(Pan::Type const& type) noexcept;
// binaural, nearfieldbinaural: the types that render from an HRTF set ("/hrtf").
bool LoadsHrtfSets(Pan::Type const& type) noexcept;
// hoa2d, hoa3d, nfchoa2d, nfchoa3d, aep2d, aep3d.
bool IsHoaType(Pan::Type const& type) noexcept;
// vbap3d, vbip3d, vbap, vbip, dualbandvbp: the panners with a speaker triangulation.
bool IsTriangulatingType(Pan::Type const& type) noexcept;
// xy, ms, ab, stereopan.
bool IsStereoType(Pan::Type const& type) noexcept;
// The types whose gains ramp over "/ramp/time".
bool HasRampTime(Pan::Type const& type) noexcept;

} // namespace Vorta::PanOsc
