/*
 * Adds the rules of one convention to the general file validation and exposes the reads that go
 * with it. IsValid runs the general checks first, then the data type, the global attributes, the
 * emitter count and the listener variables, and a broken convention rule ends it with a throw. The
 * two free functions hand the class to details::openIfValid and report failure as false or null.
 */
#include "SOFASimpleFreeFieldHRIR.h"

#include "SOFAConventionRules.h"
#include "SOFAExceptions.h"
#include "SOFAFileTests.h"

namespace sofa
{

SimpleFreeFieldHRIR::SimpleFreeFieldHRIR(std::string const& path, netCDF::NcFile::FileMode mode) : File(path, mode)
{
}

SimpleFreeFieldHRIR::~SimpleFreeFieldHRIR() = default;

bool SimpleFreeFieldHRIR::IsValid() const
{
    if (!File::IsValid())
        return false;
    ensureGlobalAttribute(std::string("DatabaseName"));
    if (!IsFIRDataType())
        SOFA_THROW("'DataType' shall be FIR");
    // Both check methods either throw or return true, so their results leave nothing to test.
    checkGlobalAttributes();
    if (GetNumEmitters() != 1)
        SOFA_THROW("invalid number of emitters");
    checkListenerVariables();
    return true;
}

bool SimpleFreeFieldHRIR::checkGlobalAttributes() const
{
    Attributes attributes;
    GetGlobalAttributes(attributes);
    ensureSOFAConvention("SimpleFreeFieldHRIR");
    ensureDataType("FIR");
    // The set starts from the defaults; the general validation has already demanded "RoomType".
    if (attributes.Get(Attributes::ATTR_RoomType) != "free field")
        SOFA_THROW("invalid 'RoomType'");
    ensureGlobalAttribute(Attributes::ATTR_ListenerShortName);
    return true;
}

bool SimpleFreeFieldHRIR::checkListenerVariables() const
{
    // The rule function returns null when the listener is in order, otherwise the text of the
    // broken rule, which becomes the exception's message.
    if (char const* broken = details::brokenListenerRule(*this, getVariable("ListenerPosition"),
                                                         getVariable("ListenerUp"), getVariable("ListenerView")))
        SOFA_THROW(broken);
    return true;
}

bool SimpleFreeFieldHRIR::GetDataIR(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3) const
{
    return getDataIR(values, dim1, dim2, dim3);
}

bool SimpleFreeFieldHRIR::GetDataDelay(double* values, std::size_t dim1, std::size_t dim2) const
{
    return getDataDelay(values, dim1, dim2);
}

bool IsValidSimpleFreeFieldHRIRFile(std::string const& path)
{
    // The returned pointer is a temporary, destroyed at the end of this statement, so the opened
    // object does not outlive the test.
    return details::openIfValid<SimpleFreeFieldHRIR>(path) != nullptr;
}

std::unique_ptr<SimpleFreeFieldHRIR> OpenValidSimpleFreeFieldHRIRFile(std::string const& path)
{
    return details::openIfValid<SimpleFreeFieldHRIR>(path);
}

} // namespace sofa
