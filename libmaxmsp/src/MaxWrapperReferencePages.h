// "/exportref": an object writes its reference pages (LaTeX, Markdown, then the XML page) into the
// user's home folder, from the documentation of its processor's OSC interface.
#pragma once

#include "MaxReferencePages.h"
#include "MaxWrapperClass.h"
#include "MaxWrapperExceptions.h"

#include "files/ZspFile.h"
#include "osc/ZspOscInterface.h"

#include <maxsdk.h>

namespace maxmsp
{

// The digest, description and see-also text from textSource, the documentation (common
// vocabulary included) from documentationSource, the object's class name and attribute names.
void ExportXmlRefPages(t_object* x, zsp::OscInterface* textSource, zsp::OscInterface* documentationSource);

template <typename X>
void ExportXmlRefPages(X* x, zsp::OscInterface* textSource, zsp::OscInterface* documentationSource)
{
    ExportXmlRefPages(reinterpret_cast<t_object*>(x), textSource, documentationSource);
}

// The "/exportref" method of an object holding a processor; failures are posted in its name.
template <typename X>
void export_xml_refpages(X* x)
{
    try
    {
        zsp::OscInterface* const oscInterface = x->processor;
        ExportXmlRefPages(reinterpret_cast<t_object*>(x), oscInterface, oscInterface);
    }
    catch (...)
    {
        PostThrownException(reinterpret_cast<t_object*>(x));
    }
}

} // namespace maxmsp
