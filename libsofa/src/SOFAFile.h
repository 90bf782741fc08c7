// A SOFA (AES69) file: a netCDF file tested against the rules every SOFA file meets whatever its
// convention (required global attributes, "Conventions", dimensions, the listener, source,
// receiver and emitter variables, and the data variables of its "DataType": FIR, TF, SOS or
// FIRE). Adds no state: every question is read from the open file again.
//
// A failed rule throws sofa::Exception with a fixed message and never returns false; getters
// answer a missing variable, another type or another shape with false and leave the caller's
// buffer untouched. Used by one thread at a time.
#pragma once

#include "SOFAAttributes.h"
#include "SOFACoordinates.h"
#include "SOFANcFile.h"
#include "SOFAUnits.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sofa
{

class File : public NetCDFFile
{
public:
    File(std::string const& path, netCDF::NcFile::FileMode mode = netCDF::NcFile::read);
    ~File() override;

    // The general validation: false only for a null netCDF file; otherwise true or a throw
    // with the message of the first rule that fails.
    bool IsValid() const override;

    // "DataType" equals "FIR", "TF", "SOS" or "FIRE" exactly.
    bool IsFIRDataType() const;
    bool IsTFDataType() const;
    bool IsSOSDataType() const;
    bool IsFIREDataType() const;

    // Lengths of the dimensions M, R, E and N; 0 when absent.
    std::size_t GetNumMeasurements() const;
    std::size_t GetNumReceivers() const;
    std::size_t GetNumEmitters() const;
    std::size_t GetNumDataSamples() const;

    using NetCDFFile::HasAttribute;
    // The attribute of that type is present, of any netCDF type.
    bool HasAttribute(Attributes::Type type) const;
    // Resets the set to its defaults, then stores the text of every listed attribute the file holds.
    void GetGlobalAttributes(Attributes& attributes) const;

    // Coordinate system and units of "ListenerPosition" / "SourcePosition"; false, with the
    // outputs untouched, when the variable is not a valid position variable.
    bool GetListenerPosition(Coordinates::Type& coordinates, Units::Type& units) const;
    bool GetSourcePosition(Coordinates::Type& coordinates, Units::Type& units) const;
    // The whole variable when it is double and of shape (dim1, dim2): callers pass (1, 3) or (M, 3).
    bool GetListenerPosition(double* values, std::size_t dim1, std::size_t dim2) const;
    bool GetSourcePosition(double* values, std::size_t dim1, std::size_t dim2) const;

    // "Data.SamplingRate" exists, is one-dimensional of length 1, and is double.
    bool IsSamplingRateScalar() const;
    // Throws "'Data.SamplingRate' is not a scalar" unless IsSamplingRateScalar holds.
    bool GetSamplingRate(double& value) const;

    // The most bytes a file may declare for what a loader allocates (see GetDeclaredDataSize).
    static constexpr std::uint64_t kMaxDeclaredDataSize = std::uint64_t(1) << 30;
    // Deflate's largest compression ratio: a file of S bytes holds at most this many times S.
    static constexpr std::uint64_t kMaxCompressionRatio = 1032;

    // Bytes of the doubles that a loader allocates for the declared dimensions: the data
    // (M·R·N; times E for FIRE; twice for TF's real and imaginary parts), the delays (M·R, times
    // E for FIRE) and the positions (M·3 each for listener and source, R·3·M for the receivers,
    // E·3·M for the emitters), with M counted at least once since one-row shapes are read
    // whatever M says. Saturates at the largest value instead of wrapping.
    std::uint64_t GetDeclaredDataSize() const;
    // The declared data fits what the file can hold: at most kMaxCompressionRatio times the
    // file's size and at most kMaxDeclaredDataSize. Loaders ask before they allocate.
    bool DeclaredDataFits() const;
    // Throws "declared data exceeds what the file can hold" unless DeclaredDataFits holds.
    void EnsureDeclaredDataFits() const;

protected:
    // Validation steps, each true or a throw, in the order IsValid runs them.
    bool hasSOFARequiredAttributes() const;
    bool hasSOFAConvention() const;
    bool SOFADimensionsAreValid() const;
    bool checkListenerVariables() const;
    bool checkSourceVariables() const;
    bool checkReceiverVariables() const;
    bool checkEmitterVariables() const;
    bool checkDimensions() const;
    bool checkDataVariable() const;
    bool checkFirDataType() const;
    bool checkTFDataType() const;
    bool checkSOSDataType() const;
    bool checkFireDataType() const;

    // Convention checks: return normally or throw.
    // Present, of any netCDF type: else "Missing SOFA attribute '<name>'".
    void ensureGlobalAttribute(Attributes::Type type) const;
    // Present and of netCDF type char: else "Missing '<name>' global attribute".
    void ensureGlobalAttribute(std::string const& name) const;
    // "SOFAConventions" equals the name: else "Not a '<name>' SOFAConvention".
    void ensureSOFAConvention(std::string const& name) const;
    // "DataType" equals the name: else "Invalid 'DataType' : <value found>".
    void ensureDataType(std::string const& name) const;

    bool get(Coordinates::Type& coordinates, Units::Type& units, std::string const& variableName) const;

    bool getDataIR(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3) const;
    bool getDataDelay(double* values, std::size_t dim1, std::size_t dim2) const;

private:
    // FIR and SOS share every step but the data variable's name.
    bool checkImpulseResponseFamily(std::string const& dataName, bool withEmitters) const;
    // "Units" of a frequency variable: a known units name of type hertz, else the message.
    void checkFrequencyUnits(netCDF::NcVar const& variable, char const* message) const;
};

} // namespace sofa
