#include "MaxWrapperReferencePages.h"

namespace maxmsp
{

void ExportXmlRefPages(t_object* x, zsp::OscInterface* textSource, zsp::OscInterface* documentationSource)
{
    if (textSource == nullptr || documentationSource == nullptr)
        return;
    zsp::String const name(object_classname(x)->s_name);
    zsp::MaxReferencePages::GenerateXmlReferencePage(
        zsp::File::GetUserHomeDirectory(), name, textSource->GetMaxMspDigest(),
        textSource->GetMaxMspCompleteDescription(), textSource->GetMaxMspSeeAlso(), GetListOfAttributeNames(x),
        documentationSource->GetOscDocumentation(true));
}

} // namespace maxmsp
