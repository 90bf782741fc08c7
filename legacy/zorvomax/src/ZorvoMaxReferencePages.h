#pragma once
// Reference pages ("generatexml") and JSON state export ("exportdict") of the older externals.
// Main thread, synchronous.

#include <maxsdk.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/ZorvoDspString.h"

namespace legacy {

void zorvomax_generatexml(t_object* x);
// "exportdict" reads in the message order (zorvomax_read_in_order); the _now form at once.
void zorvomax_exportdict(t_object* x, t_symbol* s, long argc, t_atom* argv);
void zorvomax_exportdict_now(t_object* x, t_symbol* s, long argc, t_atom* argv);

// The JSON value of an atom list: a number, a quoted string or "[ ... ]"; non-finite floats and
// other atom types are written null.
std::string zorvomax_atoms_to_json(long argc, const t_atom* argv);
// Writes the dictionary as a JSON object, one entry per line; false (after a console error) when
// the file cannot be created.
bool DictionaryToJson(t_object* x, t_dictionary* dictionary, const char* path);

// Writes the reference page of an object's class for the Max documentation browser.
class MaxXmlDocumentation {
public:
    struct Method {
        zorvodsp::String name;
        zorvodsp::String description;
        std::vector<zorvodsp::String> argumentDescriptions;
        std::vector<zorvodsp::String> argumentTypes;
    };

    MaxXmlDocumentation(t_object* x, int sortMode, const char* stylesheet, const char* rightsNotice);

    // The page "<class>.maxref.xml" in the given folder (the user's home folder by default).
    bool WriteReferencePage();
    bool WriteReferencePage(const zorvodsp::String& folder);

    void GetObjectListOfInletsDescription(std::vector<zorvodsp::String>& texts) const;
    void GetObjectListOfOutletsDescription(std::vector<zorvodsp::String>& texts) const;
    void GetObjectListOfArguments(std::vector<zorvodsp::String>& names, std::vector<zorvodsp::String>& descriptions,
                                  std::vector<zorvodsp::String>& types) const;
    void getObjectMethodsDescription(std::vector<Method>& methods) const;

private:
    void readSymbols(const char* caller, const char* attribute, std::vector<zorvodsp::String>& texts) const;
    void writeAttribute(std::ostream& out, t_symbol* name) const;

    t_object* object_;
    int sortMode_;
    std::string stylesheet_;
    std::string rightsNotice_;
};

}  // namespace legacy
