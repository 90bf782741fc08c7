#include "MaxWrapperBaseClass.h"

#include "MaxWrapperConsole.h"

#include "utils/VortaVersion.h"

namespace maxmsp
{

void MaxBaseClass::PostVersion()
{
    // The base is empty and comes first: its address is the object's.
    auto* const x = reinterpret_cast<t_object*>(this);
    Console::postMessage(x, GetVersionText(zsp::String(object_classname(x)->s_name)));
}

zsp::String MaxBaseClass::GetVersionText(zsp::String const& className)
{
    if (className.Contains(zsp::String("kaleidor")))
        return Vorta::KaleidorVersion::GetVersionAsString();
    if (className.Contains(zsp::String(".adm.")))
        return Vorta::VarixVersion::GetVersionAsString();
    return Vorta::Vorta5MaxMspVersion::GetVersionAsString();
}

} // namespace maxmsp
