// Attributes given at creation arrive as a dictionary among the constructor's arguments. Some
// must be set before the processor exists (its channel counts): dictionary_process_partial sets
// only those; DictionaryParseAll applies all of them once the processor is there.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"

#include <maxsdk.h>

namespace maxmsp
{

// Every attribute found in the creation dictionary is set (checked first with `check`). Throws
// "couldnt process dictionnary" when the arguments hold no dictionary.
void DictionaryParseAll(t_object* x, short argc, t_atom* argv, bool check);

// Sets the named attribute from the dictionary's entry. False, after posting the error
// "dictionary doesnt have entry for <name>" or "error getting atom value from dict for entry
// <name>" in the object's name, when that cannot be done.
bool attr_dictionary_process_atom(t_object* x, t_dictionary* dictionary, t_symbol* name);

// Sets the named attributes, in order, all of them even after a failure. Throws "couldnt
// process dictionnary" without a dictionary and "error parsing dictionary" when one failed.
void dictionary_process_partial(t_object* x, short argc, t_atom* argv, zsp::StringArray const& names);

template <typename X>
void dictionary_process_partial(X* x, short argc, t_atom* argv, zsp::StringArray const& names)
{
    dictionary_process_partial(reinterpret_cast<t_object*>(x), argc, argv, names);
}

} // namespace maxmsp
