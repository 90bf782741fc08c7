/*
 * Validates a SOFA file step by step and reads its contents through the NetCDFFile base. IsValid
 * runs the steps in a fixed order: attributes, dimensions, the four object groups, then the data
 * variables that the "DataType" attribute selects. A broken rule leaves a step as an exception
 * carrying its message, so the true that a step returns only says that it ran to its end. The
 * steps hand no results to each other; each asks the file again for the dimensions it needs. The
 * convention checks and getters further down do not call IsValid themselves.
 */
#include "SOFAFile.h"

#include "SOFAExceptions.h"
#include "SOFANcUtils.h"
#include "SOFAObjectGroups.h"

namespace sofa
{

namespace
{
// I and C in the shapes of the position variables.
constexpr std::size_t kI = 1;
constexpr std::size_t kC = 3;

// Exactly the same bytes.
bool isExactly(std::string const& value, char const* expected)
{
    // The comparison covers the length as well, so "FIR " with a trailing space and "fir" both
    // differ from "FIR".
    return value == expected;
}

// The netCDF variable names of one object group, followed by the exception texts for it, so that a
// check takes them all from the same constant.
struct GroupNames
{
    char const* position;
    char const* up;
    char const* view;
    char const* invalidVariables;
    char const* positionDimensions;
    char const* upDimensions;
    char const* viewDimensions;
};

GroupNames const kListener = {"ListenerPosition",
                              "ListenerUp",
                              "ListenerView",
                              "invalid 'Listener' variables",
                              "invalid 'ListenerPosition' dimensions",
                              "invalid 'ListenerUp' dimensions",
                              "invalid 'ListenerView' dimensions"};
GroupNames const kSource = {"SourcePosition",
                            "SourceUp",
                            "SourceView",
                            "invalid 'Source' variables",
                            "invalid 'SourcePosition' dimensions",
                            "invalid 'SourceUp' dimensions",
                            "invalid 'SourceView' dimensions"};
GroupNames const kReceiver = {"ReceiverPosition",
                              "ReceiverUp",
                              "ReceiverView",
                              "invalid 'Receiver' variables",
                              "invalid 'ReceiverPosition' dimensions",
                              "invalid 'ReceiverUp' dimensions",
                              "invalid 'ReceiverView' dimensions"};
GroupNames const kEmitter = {"EmitterPosition",
                             "EmitterUp",
                             "EmitterView",
                             "invalid 'Emitter' variables",
                             "invalid 'EmitterPosition' dimensions",
                             "invalid 'EmitterUp' dimensions",
                             "invalid 'EmitterView' dimensions"};
} // namespace

File::File(std::string const& path, netCDF::NcFile::FileMode mode) : NetCDFFile(path, mode)
{
}

File::~File() = default;

bool File::IsValid() const
{
    // A file that the base class refuses gives false, while a rule broken in a later step throws.
    // A caller has to handle both outcomes.
    if (!NetCDFFile::IsValid())
        return false;
    hasSOFARequiredAttributes();
    hasSOFAConvention();
    // Runs before the group checks, so within IsValid a zero M, R or E is reported with the
    // general dimension message, not with the single-letter ones further down.
    SOFADimensionsAreValid();
    checkListenerVariables();
    checkSourceVariables();
    checkReceiverVariables();
    checkEmitterVariables();
    checkDimensions();
    checkDataVariable();
    return true;
}

bool File::IsFIRDataType() const
{
    // The whole text is compared, so "FIRE" does not pass as "FIR", and checkDataVariable may test
    // the types in whatever order.
    return isExactly(GetAttributeValueAsString("DataType"), "FIR");
}

bool File::IsTFDataType() const
{
    return isExactly(GetAttributeValueAsString("DataType"), "TF");
}

bool File::IsSOSDataType() const
{
    return isExactly(GetAttributeValueAsString("DataType"), "SOS");
}

bool File::IsFIREDataType() const
{
    return isExactly(GetAttributeValueAsString("DataType"), "FIRE");
}

std::size_t File::GetNumMeasurements() const
{
    return GetDimension("M");
}

std::size_t File::GetNumReceivers() const
{
    return GetDimension("R");
}

std::size_t File::GetNumEmitters() const
{
    return GetDimension("E");
}

std::size_t File::GetNumDataSamples() const
{
    return GetDimension("N");
}

bool File::HasAttribute(Attributes::Type type) const
{
    return NetCDFFile::HasAttribute(Attributes::GetName(type));
}

void File::GetGlobalAttributes(Attributes& attributes) const
{
    // Clears what an earlier file left in the set. An attribute that this file lacks keeps its
    // default, so the result does not tell whether a text such as the license came from the file.
    attributes.ResetToDefault();
    for (Attributes::Type const type : Attributes::GetListOfTypes())
    {
        if (HasAttribute(type))
            attributes.Set(type, GetAttributeValueAsString(Attributes::GetName(type)));
    }
}

// Validation steps ------------------------------------------------------------------------------

bool File::hasSOFARequiredAttributes() const
{
    // The walk order decides which name is reported when several are missing: a file without
    // DataType and Title names DataType, which comes first in the list.
    for (Attributes::Type const type : Attributes::GetListOfTypes())
    {
        if (Attributes::IsRequired(type) && !HasAttribute(type))
            SOFA_THROW("Missing SOFA attribute : " + Attributes::GetName(type));
    }
    return true;
}

bool File::hasSOFAConvention() const
{
    // Within IsValid the previous step has already found this attribute, so a failure here means
    // that its text is not "SOFA".
    if (!isExactly(GetAttributeValueAsString(Attributes::GetName(Attributes::ATTR_Conventions)), "SOFA"))
        SOFA_THROW("invalid SOFA Conventions");
    return true;
}

bool File::SOFADimensionsAreValid() const
{
    std::size_t const m = GetDimension("M");
    std::size_t const n = GetDimension("N");
    std::size_t const r = GetDimension("R");
    std::size_t const e = GetDimension("E");
    std::size_t const i = GetDimension("I");
    std::size_t const c = GetDimension("C");
    if (m == 0 || n == 0 || r == 0 || e == 0 || i != kI || c != kC)
        SOFA_THROW("invalid SOFA dimension(s)");
    return true;
}

namespace
{
// The I, C and M preconditions shared by the four object groups.
void ensureGroupPreconditions(File const& file, std::size_t m)
{
    // The order I, C, M decides which message a file with several bad dimensions gets. M comes
    // from the caller, which needs it again for its shape checks.
    if (file.GetDimension("I") != kI)
        SOFA_THROW("invalid SOFA dimension : I");
    if (file.GetDimension("C") != kC)
        SOFA_THROW("invalid SOFA dimension : C");
    if (m < 1)
        SOFA_THROW("invalid SOFA dimension : M");
}
} // namespace

bool File::checkListenerVariables() const
{
    std::size_t const m = GetNumMeasurements();
    ensureGroupPreconditions(*this, m);
    // The three variables are handed over unchecked and judged by the Listener object. Its
    // HasListenerUp and HasListenerView keep an absent optional vector from failing the shape
    // checks below.
    Listener const listener(getVariable(kListener.position), getVariable(kListener.up), getVariable(kListener.view));
    if (!listener.IsValid())
        SOFA_THROW(kListener.invalidVariables);
    // Either one position for the whole file or one per measurement: with M = 50, the shapes (1,
    // 3) and (50, 3) pass. With M = 1 the two tests are the same.
    if (!listener.ListenerPositionHasDimensions(kI, kC) && !listener.ListenerPositionHasDimensions(m, kC))
        SOFA_THROW(kListener.positionDimensions);
    if (listener.HasListenerUp() && !listener.ListenerUpHasDimensions(kI, kC) &&
        !listener.ListenerUpHasDimensions(m, kC))
        SOFA_THROW(kListener.upDimensions);
    if (listener.HasListenerView() && !listener.ListenerViewHasDimensions(kI, kC) &&
        !listener.ListenerViewHasDimensions(m, kC))
        SOFA_THROW(kListener.viewDimensions);
    return true;
}

// Follows the listener's rules: the position's shape is checked in any case, those of up and view
// only when the variables are present.
bool File::checkSourceVariables() const
{
    std::size_t const m = GetNumMeasurements();
    ensureGroupPreconditions(*this, m);
    Source const source(getVariable(kSource.position), getVariable(kSource.up), getVariable(kSource.view));
    if (!source.IsValid())
        SOFA_THROW(kSource.invalidVariables);
    if (!source.SourcePositionHasDimensions(kI, kC) && !source.SourcePositionHasDimensions(m, kC))
        SOFA_THROW(kSource.positionDimensions);
    if (source.HasSourceUp() && !source.SourceUpHasDimensions(kI, kC) && !source.SourceUpHasDimensions(m, kC))
        SOFA_THROW(kSource.upDimensions);
    if (source.HasSourceView() && !source.SourceViewHasDimensions(kI, kC) && !source.SourceViewHasDimensions(m, kC))
        SOFA_THROW(kSource.viewDimensions);
    return true;
}

// Receiver variables have three axes, with the receiver first and the measurement last. For R = 2
// and M = 50 a position is (2, 3, 1) when it holds for all measurements, or (2, 3, 50) when it
// changes with them.
bool File::checkReceiverVariables() const
{
    std::size_t const m = GetNumMeasurements();
    ensureGroupPreconditions(*this, m);
    std::size_t const r = GetNumReceivers();
    if (r < 1)
        SOFA_THROW("invalid SOFA dimension : R");
    Receiver const receiver(getVariable(kReceiver.position), getVariable(kReceiver.up),
                            getVariable(kReceiver.view));
    if (!receiver.IsValid())
        SOFA_THROW(kReceiver.invalidVariables);
    if (!receiver.ReceiverPositionHasDimensions(r, kC, kI) && !receiver.ReceiverPositionHasDimensions(r, kC, m))
        SOFA_THROW(kReceiver.positionDimensions);
    if (receiver.HasReceiverUpVariable() && !receiver.ReceiverUpHasDimensions(r, kC, kI) &&
        !receiver.ReceiverUpHasDimensions(r, kC, m))
        SOFA_THROW(kReceiver.upDimensions);
    if (receiver.HasReceiverViewVariable() && !receiver.ReceiverViewHasDimensions(r, kC, kI) &&
        !receiver.ReceiverViewHasDimensions(r, kC, m))
        SOFA_THROW(kReceiver.viewDimensions);
    return true;
}

// Uses the receiver layout with E in first place, so a single emitter that stays put through 50
// measurements has the position shape (1, 3, 1).
bool File::checkEmitterVariables() const
{
    std::size_t const m = GetNumMeasurements();
    ensureGroupPreconditions(*this, m);
    std::size_t const e = GetNumEmitters();
    if (e < 1)
        SOFA_THROW("invalid SOFA dimension : E");
    Emitter const emitter(getVariable(kEmitter.position), getVariable(kEmitter.up), getVariable(kEmitter.view));
    if (!emitter.IsValid())
        SOFA_THROW(kEmitter.invalidVariables);
    if (!emitter.EmitterPositionHasDimensions(e, kC, kI) && !emitter.EmitterPositionHasDimensions(e, kC, m))
        SOFA_THROW(kEmitter.positionDimensions);
    if (emitter.HasEmitterUpVariable() && !emitter.EmitterUpHasDimensions(e, kC, kI) &&
        !emitter.EmitterUpHasDimensions(e, kC, m))
        SOFA_THROW(kEmitter.upDimensions);
    if (emitter.HasEmitterViewVariable() && !emitter.EmitterViewHasDimensions(e, kC, kI) &&
        !emitter.EmitterViewHasDimensions(e, kC, m))
        SOFA_THROW(kEmitter.viewDimensions);
    return true;
}

// Within IsValid these conditions already hold, because SOFADimensionsAreValid has tested them.
// Called without that step, this method names the single dimension at fault; C is not among those
// it looks at.
bool File::checkDimensions() const
{
    if (GetDimension("I") != kI)
        SOFA_THROW("invalid SOFA dimension : I");
    if (GetNumMeasurements() < 1)
        SOFA_THROW("invalid SOFA dimension : M");
    if (GetNumReceivers() < 1)
        SOFA_THROW("invalid SOFA dimension : R");
    if (GetNumDataSamples() < 1)
        SOFA_THROW("invalid SOFA dimension : N");
    return true;
}

// The data type decides which variables must exist. A text other than the four known ones ends in
// the throw, which is why no return follows it.
bool File::checkDataVariable() const
{
    if (IsFIRDataType())
        return checkFirDataType();
    if (IsTFDataType())
        return checkTFDataType();
    if (IsSOSDataType())
        return checkSOSDataType();
    if (IsFIREDataType())
        return checkFireDataType();
    SOFA_THROW("invalid 'DataType'");
}

// The caller passes the complete message so that it names the variable at fault. The same text is
// thrown whether the unit is absent, unknown or not a frequency.
void File::checkFrequencyUnits(netCDF::NcVar const& variable, char const* message) const
{
    // getAtt throws netCDF's own exception for a name that does not exist, so an absent attribute
    // is turned into a null one and judged by the test below.
    netCDF::NcVarAtt const units =
        NcUtils::HasAttribute(variable, "Units") ? variable.getAtt("Units") : netCDF::NcVarAtt();
    // Must come before IsFrequencyUnit, which raises its own "invalid Units name" error for an
    // unknown text and would so replace the caller's message.
    if (!Units::IsValid(units))
        SOFA_THROW(message);
    std::string text;
    units.getValues(text);
    // A known unit of another kind, such as "samples", gets this far and is refused here.
    if (!Units::IsFrequencyUnit(text))
        SOFA_THROW(message);
}

// Serves FIR, SOS and FIRE, which differ only in the data variable's name and in the emitter axis.
// With M = 50, R = 2, E = 1 and N = 256 the data has the shape (50, 2, 256) without emitters and
// (50, 2, 1, 256) with them.
bool File::checkImpulseResponseFamily(std::string const& dataName, bool withEmitters) const
{
    std::size_t const i = GetDimension("I");
    std::size_t const m = GetNumMeasurements();
    std::size_t const r = GetNumReceivers();
    std::size_t const n = GetNumDataSamples();
    // Without emitters the 0 is not used: e enters only the shapes chosen when withEmitters is
    // true.
    std::size_t const e = withEmitters ? GetNumEmitters() : 0;

    netCDF::NcVar const data = getVariable(dataName);
    // Tested before the type, so that an absent variable is reported as missing and not as one of
    // the wrong type.
    if (data.isNull())
        SOFA_THROW("missing '" + dataName + "' variable");
    if (!NcUtils::IsDouble(data))
        SOFA_THROW("invalid '" + dataName + "' variable");
    bool const dataShape =
        withEmitters ? NcUtils::HasDimensions(m, r, e, n, data) : NcUtils::HasDimensions(m, r, n, data);
    if (!dataShape)
        SOFA_THROW("invalid dimensions for '" + dataName + "'");

    netCDF::NcVar const samplingRate = getVariable("Data.SamplingRate");
    if (samplingRate.isNull())
        SOFA_THROW("missing 'Data.SamplingRate' variable");
    if (!NcUtils::IsDouble(samplingRate))
        SOFA_THROW("invalid 'Data.SamplingRate' variable");
    if (!NcUtils::HasDimension(i, samplingRate) && !NcUtils::HasDimension(m, samplingRate))
        SOFA_THROW("invalid dimensions for 'Data.SamplingRate'");
    checkFrequencyUnits(samplingRate, "invalid 'Data.SamplingRate:Units'");

    netCDF::NcVar const delay = getVariable("Data.Delay");
    if (delay.isNull())
        SOFA_THROW("missing 'Data.Delay' variable");
    if (!NcUtils::IsDouble(delay))
        SOFA_THROW("invalid 'Data.Delay' variable");
    // Delays are stored per receiver, once or for each measurement: with M = 50 and R = 2 that is
    // (1, 2) or (50, 2). Emitters add a last axis of length E, so for E = 4 the shapes become (1,
    // 2, 4) and (50, 2, 4).
    bool const delayShape = withEmitters
                                ? (NcUtils::HasDimensions(i, r, e, delay) || NcUtils::HasDimensions(m, r, e, delay))
                                : (NcUtils::HasDimensions(i, r, delay) || NcUtils::HasDimensions(m, r, delay));
    if (!delayShape)
        SOFA_THROW("invalid dimensions for 'Data.Delay'");
    return true;
}

bool File::checkFirDataType() const
{
    return checkImpulseResponseFamily("Data.IR", false);
}

// Differs from the FIR check in the variable's name alone, so N is again the length of the last
// axis.
bool File::checkSOSDataType() const
{
    return checkImpulseResponseFamily("Data.SOS", false);
}

// The variable has the same name as for FIR, and only the flag tells the layouts apart: a
// "Data.IR" with three axes fails here, one with four fails for FIR.
bool File::checkFireDataType() const
{
    return checkImpulseResponseFamily("Data.IR", true);
}

// Needs neither a sampling rate nor a delay. The real and imaginary parts both have the shape (M,
// R, N), and a separate variable holds one frequency for each index along N.
bool File::checkTFDataType() const
{
    std::size_t const m = GetNumMeasurements();
    std::size_t const r = GetNumReceivers();
    std::size_t const n = GetNumDataSamples();

    for (char const* name : {"Data.Real", "Data.Imag"})
    {
        netCDF::NcVar const part = getVariable(name);
        if (!NcUtils::IsDouble(part))
            SOFA_THROW("invalid '" + std::string(name) + "' variable");
        if (!NcUtils::HasDimensions(m, r, n, part))
            SOFA_THROW("invalid dimensions for '" + std::string(name) + "'");
    }

    // netCDF keeps variables and dimensions in separate name spaces, so this variable "N" exists
    // beside the dimension "N" and must have its length.
    netCDF::NcVar const frequencies = getVariable("N");
    if (frequencies.isNull())
        SOFA_THROW("missing 'N' variable");
    if (!NcUtils::IsDouble(frequencies))
        SOFA_THROW("invalid 'N' variable");
    if (!NcUtils::HasDimension(n, frequencies))
        SOFA_THROW("invalid dimensions for 'N'");
    checkFrequencyUnits(frequencies, "invalid 'N:Units'");

    // Any character "LongName" is accepted: its wording is free text.
    netCDF::NcVarAtt const longName =
        NcUtils::HasAttribute(frequencies, "LongName") ? frequencies.getAtt("LongName") : netCDF::NcVarAtt();
    // An absent "LongName" has become a null attribute above and is refused with the same message
    // as one that is not text.
    if (!NcUtils::IsChar(longName))
        SOFA_THROW("invalid 'LongName'");
    return true;
}

// Convention checks -----------------------------------------------------------------------------

void File::ensureGlobalAttribute(Attributes::Type type) const
{
    // Does not consult IsRequired, so a convention can use it to demand an attribute that is
    // optional for SOFA files in general.
    if (!HasAttribute(type))
        SOFA_THROW("Missing SOFA attribute '" + Attributes::GetName(type) + "'");
}

// Serves attributes outside the enumeration, such as "DatabaseName". One that exists but is not of
// character type counts as missing.
void File::ensureGlobalAttribute(std::string const& name) const
{
    if (!NcUtils::IsChar(getAttribute(name)))
        SOFA_THROW("Missing '" + name + "' global attribute");
}

void File::ensureSOFAConvention(std::string const& name) const
{
    // Looks at "SOFAConventions", which names the particular convention, and not at "Conventions",
    // which is "SOFA" in each valid file.
    if (GetAttributeValueAsString(Attributes::GetName(Attributes::ATTR_SOFAConventions)) != name)
        SOFA_THROW("Not a '" + name + "' SOFAConvention");
}

void File::ensureDataType(std::string const& name) const
{
    std::string const value = GetAttributeValueAsString(Attributes::GetName(Attributes::ATTR_DataType));
    // The message gives the value found, not the one wanted: where FIR is needed, a TF file yields
    // "Invalid 'DataType' : TF".
    if (value != name)
        SOFA_THROW("Invalid 'DataType' : " + value);
}

// Getters ---------------------------------------------------------------------------------------

bool File::get(Coordinates::Type& coordinates, Units::Type& units, std::string const& variableName) const
{
    // Both outputs are written only after the variable has passed, so on false the caller's values
    // are unchanged.
    PositionVariable const position(getVariable(variableName));
    if (!position.IsValid(true))
        return false;
    coordinates = position.GetCoordinates();
    units = position.GetUnits();
    return true;
}

bool File::GetListenerPosition(Coordinates::Type& coordinates, Units::Type& units) const
{
    return get(coordinates, units, "ListenerPosition");
}

bool File::GetSourcePosition(Coordinates::Type& coordinates, Units::Type& units) const
{
    return get(coordinates, units, "SourcePosition");
}

// The caller provides the buffer; dim1 = 50 and dim2 = 3 call for room for 150 doubles.
bool File::GetListenerPosition(double* values, std::size_t dim1, std::size_t dim2) const
{
    return GetValues(values, dim1, dim2, "ListenerPosition");
}

bool File::GetSourcePosition(double* values, std::size_t dim1, std::size_t dim2) const
{
    return GetValues(values, dim1, dim2, "SourcePosition");
}

// Asks for three axes, which fits the FIR layout; the FIRE layout of the same variable has four.
bool File::getDataIR(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3) const
{
    return GetValues(values, dim1, dim2, dim3, "Data.IR");
}

bool File::getDataDelay(double* values, std::size_t dim1, std::size_t dim2) const
{
    return GetValues(values, dim1, dim2, "Data.Delay");
}

// Scalar means a single axis of length 1 here, so a rate per measurement also qualifies when M is
// 1.
bool File::IsSamplingRateScalar() const
{
    netCDF::NcVar const samplingRate = getVariable("Data.SamplingRate");
    return NcUtils::HasDimension(1, samplingRate) && NcUtils::IsDouble(samplingRate);
}

bool File::GetSamplingRate(double& value) const
{
    // A rate per measurement, shape (M), passes validation but only a single value is read.
    if (!IsSamplingRateScalar())
        SOFA_THROW("'Data.SamplingRate' is not a scalar");
    netCDF::NcVar const samplingRate = getVariable("Data.SamplingRate");
    if (!NcUtils::HasDimension(1, samplingRate) || !NcUtils::IsDouble(samplingRate))
        return false;
    // getVar copies the whole variable, so the tests above must have established a single element:
    // M rates would be written past the one double that value refers to.
    samplingRate.getVar(&value);
    return true;
}

} // namespace sofa
