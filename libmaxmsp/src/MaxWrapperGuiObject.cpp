/*
 * Names the patcher entry that holds a GUI object's saved state, and strips the "embed" flag from
 * that state so that DictToBundle meets only entries keyed by OSC address.
 */
#include "MaxWrapperGuiObject.h"

namespace maxmsp
{

t_symbol* EmbeddedStateKey()
{
    common_symbols_init();
    return _sym_data;
}

t_atom_long TakeEmbedEntry(t_dictionary* state)
{
    t_symbol* const key = gensym("embed");
    t_atom_long value = 0;
    if (dictionary_getlong(state, key, &value) != MAX_ERR_NONE)
        throw zsp::Exception("could not reload @embed from dictionary", ZSP_HERE);
    if (dictionary_deleteentry(state, key) != MAX_ERR_NONE)
        throw zsp::Exception("could not delete @embed entry from dictionary", ZSP_HERE);
    return value;
}

} // namespace maxmsp
