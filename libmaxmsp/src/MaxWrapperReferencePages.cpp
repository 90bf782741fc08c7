/*
 * Collects an object's names and texts, has its reference pages written and posts which files came
 * out.
 */
#include "MaxWrapperReferencePages.h"

#include "MaxWrapperConsole.h"

namespace maxmsp
{

void ExportXmlRefPages(t_object* x, zsp::OscInterface* textSource, zsp::OscInterface* documentationSource)
{
    // Without both sources nothing is written or posted.
    if (textSource == nullptr || documentationSource == nullptr)
        return;
    zsp::String const name(object_classname(x)->s_name);
    // The home folder as it is: a missing one is refused with the reason, never made.
    zsp::File const folder = zsp::File::GetUserHomeDirectory();
    // An exception from here passes to the caller, and the success line below isn't posted.
    zsp::MaxReferencePages::GenerateXmlReferencePage(folder, name, textSource->GetMaxMspDigest(),
                                                     textSource->GetMaxMspCompleteDescription(),
                                                     textSource->GetMaxMspSeeAlso(), GetListOfAttributeNames(x),
                                                     documentationSource->GetOscDocumentation(true));
    zsp::String written;
    // The separator comes before each file but the first: "a", "b".
    for (zsp::String const& file : zsp::MaxReferencePages::GetPageFiles(folder, name))
        written << (written.IsEmpty() ? "" : ", ") << file.Quoted('"');
    Console::postMessage(x, "reference pages written: " + written);
}

} // namespace maxmsp
