#pragma once
// The documentation database: one record per external of the family (found by its Max class
// name) and the texts of messages several externals share. Main thread; the tables are filled on
// first use and kept until the process ends.

#include "text/ZorvoDspString.h"

namespace legacy {
namespace Vorta {

class MaxMspExternalDocumentation {
public:
    virtual ~MaxMspExternalDocumentation() = default;
    virtual int GetId() const = 0;
    virtual zorvodsp::String GetDescription() const = 0;
    virtual zorvodsp::String GetDigest() const = 0;
    virtual zorvodsp::String GetSeeAlso() const = 0;
    // The width in bits of the library's sample type, written into version texts.
    static int GetIdentifier() { return 32; }
};

// A new record (the caller deletes it), or null for an id without record.
MaxMspExternalDocumentation* CreateExternalDocumentationById(int id);
// The id of a name; an unknown name is reported on the standard error stream and gives 0.
int GetExternalId(const zorvodsp::String& name);
// A new record for the name, or null (silently) for an unknown name.
MaxMspExternalDocumentation* CreateExternalDocumentation(const zorvodsp::String& name);

zorvodsp::String GetExternalDescriptionString(const zorvodsp::String& name);
zorvodsp::String GetExternalDigestString(const zorvodsp::String& name);
zorvodsp::String GetExternalSeeAlsoString(const zorvodsp::String& name);
// The same texts kept by the database, valid until the process ends.
const char* GetExternalDescription(const zorvodsp::String& name);
const char* GetExternalDigest(const zorvodsp::String& name);
const char* GetExternalSeeAlso(const zorvodsp::String& name);

// The text of a shared message; an unknown name is reported on the standard error stream and
// gives the empty text.
zorvodsp::String GetMethodDocumentationString(const zorvodsp::String& name);
const char* GetMethodDocumentation(const zorvodsp::String& name);
inline const char* GetExternalMethodDocumentation(const zorvodsp::String& name) {
    return GetMethodDocumentation(name);
}

}  // namespace Vorta
}  // namespace legacy
