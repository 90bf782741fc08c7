/*
 * Checks the listener geometry for the SimpleFreeField conventions and finds the rule that a given
 * file breaks. The declared convention is read in a first opening of the file, and it selects the
 * class whose check then runs on the same path. Broken rules travel back as text.
 */
#include "SOFAConventionRules.h"

#include "SOFAAttributes.h"
#include "SOFAFileTests.h"
#include "SOFAObjectGroups.h"
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"

namespace sofa
{
namespace details
{

char const* brokenListenerRule(File const& file, netCDF::NcVar const& position, netCDF::NcVar const& up,
                               netCDF::NcVar const& view)
{
    if (file.GetDimension("I") != 1)
        return "invalid SOFA dimension : I";
    if (file.GetDimension("C") != 3)
        return "invalid SOFA dimension : C";
    std::size_t const m = file.GetNumMeasurements();
    if (m < 1)
        return "invalid SOFA dimension : M";

    Listener const listener(position, up, view);
    if (!listener.IsValid())
        return "invalid 'Listener' variables";
    if (!listener.ListenerPositionHasDimensions(1, 3) && !listener.ListenerPositionHasDimensions(m, 3))
        return "invalid 'ListenerPosition' dimensions";
    // Up and view are mandatory here, whereas File::checkListenerVariables looks at their shape
    // only when they are present.
    if (!listener.HasListenerUp())
        return "missing 'ListenerUp' variable";
    if (!listener.ListenerUpHasDimensions(1, 3) && !listener.ListenerUpHasDimensions(m, 3))
        return "invalid 'ListenerUp' dimensions";
    if (!listener.HasListenerView())
        return "missing 'ListenerView' variable";
    if (!listener.ListenerViewHasDimensions(1, 3) && !listener.ListenerViewHasDimensions(m, 3))
        return "invalid 'ListenerView' dimensions";
    return nullptr;
}

} // namespace details

BrokenConvention DescribeBrokenSimpleFreeFieldRule(std::string const& path)
{
    std::string declared;
    // Kept so that a caller who had already turned reports off finds them still off afterwards.
    bool const wasLogged = Exception::IsLoggedToCerr();
    Exception::LogToCerr(false);
    try
    {
        // The file object lives only in this block, so it is destroyed before brokenRuleOf gets
        // the path.
        NetCDFFile const file(path, netCDF::NcFile::read);
        declared = file.GetAttributeValueAsString(Attributes::GetName(Attributes::ATTR_SOFAConventions));
    }
    catch (...)
    {
        // Without a name neither comparison below matches, and both results stay empty.
        declared.clear();
    }
    Exception::LogToCerr(wasLogged);
    BrokenConvention broken;
    if (declared == "SimpleFreeFieldHRIR")
        broken.rule = details::brokenRuleOf<SimpleFreeFieldHRIR>(path);
    else if (declared == "SimpleFreeFieldSOS")
        broken.rule = details::brokenRuleOf<SimpleFreeFieldSOS>(path);
    if (!broken.rule.empty())
        broken.convention = declared;
    return broken;
}

} // namespace sofa
