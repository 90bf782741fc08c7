// The empty base of every object record of the wrapper: what any of its Max objects can do
// without knowing its processor.
#pragma once

#include "common/ZspString.h"

#include <maxsdk.h>

namespace maxmsp
{

class MaxBaseClass
{
public:
    // Posts the version of the product line the object's class belongs to: a class name holding
    // "kaleidor" posts the Kaleidor record, one holding ".adm." the Varix record, any other the
    // Vorta 5 record.
    void PostVersion();

    // The version text that PostVersion posts for a class name.
    static zsp::String GetVersionText(zsp::String const& className);
};

} // namespace maxmsp
