/*
 * Hands attribute values from the creation dictionary to an object, either all through the host's
 * own functions or chosen names one at a time. A missing dictionary throws at once, while a name
 * that fails is posted first and leads to a single exception after the last name.
 */
#include "MaxWrapperDict.h"

#include "MaxWrapperConsole.h"

#include "common/ZspExceptions.h"

namespace maxmsp
{

namespace
{

t_dictionary* creationDictionary(short argc, t_atom* argv)
{
    t_dictionary* const dictionary = object_dictionaryarg(argc, argv);
    if (dictionary == nullptr)
        throw zsp::Exception("couldnt process dictionnary", ZSP_HERE);
    return dictionary;
}

} // namespace

void DictionaryParseAll(t_object* x, short argc, t_atom* argv, bool check)
{
    t_dictionary* const dictionary = creationDictionary(argc, argv);
    if (check)
        attr_dictionary_check(x, dictionary);
    attr_dictionary_process(x, dictionary);
}

bool attr_dictionary_process_atom(t_object* x, t_dictionary* dictionary, t_symbol* name)
{
    // Tested apart from the read below, so the console tells a missing entry from one that could
    // not be read.
    if (dictionary_hasentry(dictionary, name) != 1)
    {
        Console::postError(x, zsp::String("dictionary doesnt have entry for ") + name->s_name);
        return false;
    }
    t_atom atom;
    if (dictionary_getatom(dictionary, name, &atom) != MAX_ERR_NONE)
    {
        Console::postError(x, zsp::String("error getting atom value from dict for entry ") + name->s_name);
        return false;
    }
    object_attr_setvalueof(x, name, 1, &atom);
    return true;
}

void dictionary_process_partial(t_object* x, short argc, t_atom* argv, zsp::StringArray const& names)
{
    t_dictionary* const dictionary = creationDictionary(argc, argv);
    bool allSet = true;
    // The call stands to the left of &&, so it runs even when allSet is already false; the other
    // way round, the names after the first failure would be skipped.
    for (zsp::String const& name : names)
        allSet = attr_dictionary_process_atom(x, dictionary, gensym(name.c_str())) && allSet;
    if (!allSet)
        throw zsp::Exception("error parsing dictionary", ZSP_HERE);
}

} // namespace maxmsp
