/*
 * Turns a flattened OSC bundle into a Max dictionary and reads such a dictionary back as a bundle.
 * Argument types are not kept on the way: a 'T' is stored as long 1 and comes back as 'h' 1. Atom
 * arrays made here need their own release, so a dictionary that was not handed over goes through
 * FreeStateDict rather than a bare object_free.
 */
#include "MaxWrapperGuiState.h"

#include "MaxWrapperConsole.h"
#include "MaxWrapperOsc.h"

#include <memory>
#include <vector>

namespace maxmsp
{

std::optional<t_atom> Arg2Atom(zsp::OscArgument const& argument)
{
    t_atom atom;
    switch (argument.GetType())
    {
    case 'i': atom_setlong(&atom, argument.GetInt32()); break;
    case 'h': atom_setlong(&atom, static_cast<t_atom_long>(argument.GetInt64())); break;
    case 'f': atom_setfloat(&atom, argument.GetFloat32()); break;
    case 'd': atom_setfloat(&atom, static_cast<float>(argument.GetFloat64())); break;
    case 'T': atom_setlong(&atom, 1); break;
    case 'F': atom_setlong(&atom, 0); break;
    case 's': atom_setsym(&atom, gensym(argument.GetValueAsString().c_str())); break;
    default: return std::nullopt;
    }
    return atom;
}

// All arguments are converted before the dictionary is touched, so a message that is refused
// leaves an earlier entry of its address as it was.
void AppendToDict(t_dictionary* dictionary, zsp::OscMessage const& message)
{
    unsigned long const count = message.GetNumArguments();
    std::vector<t_atom> atoms;
    atoms.reserve(count);
    for (unsigned long i = 0; i < count; ++i)
    {
        std::optional<t_atom> const atom = Arg2Atom(message.GetArgument(i));
        if (!atom)
        {
            Console::postError(nullptr, "error here (unexpected OSC type tag)");
            return;
        }
        atoms.push_back(*atom);
    }
    t_symbol* const key = gensym(message.GetPattern().ToString().c_str());
    // An entry of the same address is replaced in its place; its array is freed.
    t_object* old = nullptr;
    if (dictionary_hasentry(dictionary, key) && dictionary_getatomarray(dictionary, key, &old) == MAX_ERR_NONE)
        object_free(old);
    // "/a 1.5" is stored as the bare atom 1.5, "/a 1 2" as an array of two atoms, and "/a" alone
    // as an empty array, which keeps the address.
    if (count == 1)
    {
        dictionary_appendatom(dictionary, key, &atoms.front());
        return;
    }
    t_atomarray* array = atomarray_new(0, nullptr);
    for (t_atom const& atom : atoms)
        atomarray_appendatom(array, &atom);
    dictionary_appendatomarray(dictionary, key, array);
}

t_dictionary* OscToDict(zsp::OscBundle const& bundle)
{
    t_dictionary* dictionary = dictionary_new();
    // A later message wins over an earlier one of the same address: /a 1, /b 2, /a 3 leaves /a 3
    // and /b 2.
    for (auto const& element : bundle.Flattened())
        if (zsp::OscMessage const* message = element.GetMessage())
            AppendToDict(dictionary, *message);
    return dictionary;
}

void FreeStateDict(t_dictionary* dictionary)
{
    if (dictionary == nullptr)
        return;
    long count = 0;
    t_symbol** keys = nullptr;
    if (dictionary_getkeys(dictionary, &count, &keys) == MAX_ERR_NONE)
    {
        // Entries holding a single atom match neither branch and own nothing to release; a nested
        // dictionary is freed by recursion.
        for (long i = 0; i < count; ++i)
        {
            t_object* held = nullptr;
            if (dictionary_getatomarray(dictionary, keys[i], &held) == MAX_ERR_NONE)
                object_free(held);
            else if (dictionary_getdictionary(dictionary, keys[i], &held) == MAX_ERR_NONE)
                FreeStateDict(reinterpret_cast<t_dictionary*>(held));
        }
        dictionary_freekeys(dictionary, count, keys);
    }
    object_free(dictionary);
}

char const* MaxErrorName(t_max_err error) noexcept
{
    switch (error)
    {
    case 0: return "MAX_ERR_NONE";
    case -1: return "MAX_ERR_GENERIC";
    case -2: return "MAX_ERR_INVALID_PTR";
    case -3: return "MAX_ERR_DUPLICATE";
    case -4: return "MAX_ERR_OUT_OF_MEM";
    default: return "unknown MAX_ERR";
    }
}

zsp::OscBundle DictToBundle(t_object* x, t_dictionary* dictionary)
{
    zsp::OscBundle bundle;
    if (dictionary == nullptr)
    {
        Console::postError(x, "dict is null ? ");
        return bundle;
    }
    long count = 0;
    t_symbol** keys = nullptr;
    t_max_err const error = dictionary_getkeys_ordered(dictionary, &count, &keys);
    // No key list is owned yet on this path, so it returns before the guard below exists.
    if (error != MAX_ERR_NONE || count < 0)
    {
        Console::postError(x, zsp::String("couldnt get dict key : ") + MaxErrorName(error));
        return bundle;
    }
    // Releases the key list on every way out, also when Atoms2OscMessage throws on a key without
    // its "/".
    struct Keys
    {
        t_dictionary* d;
        long n;
        t_symbol** k;
        ~Keys() { dictionary_freekeys(d, n, k); }
    } const owned{dictionary, count, keys};
    for (long i = 0; i < count; ++i)
    {
        t_symbol* const key = keys[i];
        if (dictionary_entryisatomarray(dictionary, key) == 1)
        {
            long argc = 0;
            t_atom* argv = nullptr;
            if (dictionary_copyatoms(dictionary, key, &argc, &argv) != MAX_ERR_NONE)
                continue;
            // The copied atoms belong to this function and are freed at the end of each pass, or
            // when the conversion throws.
            std::unique_ptr<t_atom, void (*)(t_atom*)> const copy(argv, [](t_atom* p) {
                if (p != nullptr)
                    sysmem_freeptr(p);
            });
            bundle.Add(Atoms2OscMessage(x, key, argc, argv));
            continue;
        }
        t_atom atom;
        // A nested dictionary reads as an object atom, which has no OSC form, so it is reported
        // and the remaining entries are still converted.
        if (dictionary_getatom(dictionary, key, &atom) != MAX_ERR_NONE || atom.a_type == A_OBJ)
        {
            object_error(x, "entry %s is not atomarray ? ", key->s_name);
            continue;
        }
        bundle.Add(Atoms2OscMessage(x, key, 1, &atom));
    }
    return bundle;
}

} // namespace maxmsp
