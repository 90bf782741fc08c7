/*
 * Turns host atoms into text and checks their types against a format of letters, without copying
 * the atoms. An AtomArrayRef is filled from the host's (argc, argv) with pointers into that array,
 * and its text and format check read through them, so the array must outlive the list. Both error
 * functions end in the same console line, the one given raw atoms by building such a list first.
 */
#include "MaxWrapperTypes.h"

#include "MaxWrapperConsole.h"

#include <cstring>

namespace maxmsp
{

Atom::Atom(zsp::String const& text) : t_atom{}
{
    // The symbol keeps its own copy of the name, so the temporary string may end with this
    // statement.
    atom_setsym(this, gensym(text.Replacing('\\', '/').c_str()));
}

zsp::String AtomRef::ToString() const
{
    switch (atom->a_type)
    {
    case A_SYM:
        return zsp::String(atom_getsym(atom)->s_name);
    case A_FLOAT:
        return zsp::String(static_cast<float>(atom_getfloat(atom)));
    case A_LONG:
        return zsp::String(static_cast<long long>(atom_getlong(atom)));
    default:
        return zsp::String();
    }
}

AtomArrayRef::AtomArrayRef(long argc, t_atom* argv)
{
    // A negative count would become a huge size in the cast below; it leaves the list empty, as a
    // null array does.
    if (argc <= 0 || argv == nullptr)
        return;
    Resize(static_cast<unsigned long>(argc));
    for (long i = 0; i < argc; ++i)
        (*this)[static_cast<unsigned long>(i)] = AtomRef(argv + i);
}

zsp::String AtomArrayRef::ToString() const
{
    zsp::String text;
    for (AtomRef const& atom : *this)
        text << atom.ToString() << " ";
    text.RemoveTrailingSpaces();
    return text;
}

bool AtomArrayRef::CheckAtomsFormat(char const* format, bool exactCount) const
{
    unsigned long const numLetters = std::strlen(format);
    // Checked first so that the loop stays within the list: "sf" with three atoms passes only
    // without exactCount, and the third is not looked at.
    if (exactCount ? Size() != numLetters : Size() < numLetters)
        return false;
    for (unsigned long i = 0; i < numLetters; ++i)
    {
        long const type = (*this)[i].GetType();
        t_atom const* const atom = (*this)[i].Get();
        bool accepted = false;
        switch (format[i])
        {
        case 'f':
            accepted = type == A_FLOAT;
            break;
        case 'i':
        case 'l':
            accepted = type == A_LONG;
            break;
        case 'n':
            accepted = type == A_LONG || type == A_FLOAT;
            break;
        case 's':
            accepted = type == A_SYM;
            break;
        case 'b':
            if (type == A_LONG || type == A_FLOAT)
            {
                // atom_getfloat converts a long too, so one comparison serves both types: 1 and
                // 0.0 pass, 2 and 0.5 fail.
                double const value = atom_getfloat(atom);
                accepted = value == 0.0 || value == 1.0;
            }
            else
                accepted = true;
            break;
        default:
            accepted = false;
            break;
        }
        if (!accepted)
            return false;
    }
    return true;
}

void post_error_message(t_object* x, AtomArrayRef const& atoms, zsp::String const& text)
{
    Console::postError(x, text + " " + atoms.ToString());
}

void post_error_message(t_object* x, unsigned long argc, t_atom* argv, zsp::String const& text)
{
    post_error_message(x, AtomArrayRef(static_cast<long>(argc), argv), text);
}

} // namespace maxmsp
