/*
 * Checks a file against the general rules and then the rules for second-order sections, and reads
 * its coefficient and delay arrays. The checks run in sequence and the first broken rule ends them
 * by throwing. The two free functions pass the path to one shared helper, so testing a file and
 * opening it follow the same rules.
 */
#include "SOFASimpleFreeFieldSOS.h"

#include "SOFAConventionRules.h"
#include "SOFAExceptions.h"
#include "SOFAFileTests.h"

namespace sofa
{

SimpleFreeFieldSOS::SimpleFreeFieldSOS(std::string const& path, netCDF::NcFile::FileMode mode) : File(path, mode)
{
}

SimpleFreeFieldSOS::~SimpleFreeFieldSOS() = default;

bool SimpleFreeFieldSOS::IsValid() const
{
    if (!File::IsValid())
        return false;
    ensureGlobalAttribute(std::string("DatabaseName"));
    if (!IsSOSDataType())
        SOFA_THROW("'DataType' shall be SOS");
    // The result is ignored because this check, like checkListenerVariables below, signals failure
    // by throwing and otherwise returns true.
    checkGlobalAttributes();
    if (GetNumEmitters() != 1)
        SOFA_THROW("invalid number of emitters");
    // Two sections give N = 12, which passes; N = 8 leaves 2 over and throws. N = 0 passes this
    // test.
    if (GetNumDataSamples() % 6 != 0) // six coefficients per second-order section
        SOFA_THROW("invalid 'N' (should be a multiple of 6)");
    checkListenerVariables();
    return true;
}

bool SimpleFreeFieldSOS::checkGlobalAttributes() const
{
    Attributes attributes;
    GetGlobalAttributes(attributes);
    ensureSOFAConvention("SimpleFreeFieldSOS");
    ensureDataType("SOS");
    // The set starts from the defaults; the general validation has already demanded "RoomType".
    if (attributes.Get(Attributes::ATTR_RoomType) != "free field")
        SOFA_THROW("invalid 'RoomType'");
    return true;
}

bool SimpleFreeFieldSOS::checkListenerVariables() const
{
    // The helper returns the message of the broken rule, or null when the three listener variables
    // pass.
    if (char const* broken = details::brokenListenerRule(*this, getVariable("ListenerPosition"),
                                                         getVariable("ListenerUp"), getVariable("ListenerView")))
        SOFA_THROW(broken);
    return true;
}

bool SimpleFreeFieldSOS::GetDataSOS(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3) const
{
    return GetValues(values, dim1, dim2, dim3, "Data.SOS");
}

bool SimpleFreeFieldSOS::GetDataDelay(double* values, std::size_t dim1, std::size_t dim2) const
{
    return getDataDelay(values, dim1, dim2);
}

bool IsValidSimpleFreeFieldSOSFile(std::string const& path)
{
    return details::openIfValid<SimpleFreeFieldSOS>(path) != nullptr;
}

std::unique_ptr<SimpleFreeFieldSOS> OpenValidSimpleFreeFieldSOSFile(std::string const& path)
{
    return details::openIfValid<SimpleFreeFieldSOS>(path);
}

} // namespace sofa
