// Small wrappers of host atoms used by every Max entry point: an atom held by value, a
// reference to an incoming atom, the list of references of an incoming (argc, argv), and the
// error line that quotes a message's atoms.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspVector.h"

#include <maxsdk.h>

namespace maxmsp
{

// One host atom, same layout.
struct Atom : t_atom
{
    Atom() noexcept : t_atom{} {}
    // A symbol of the text with every backslash turned into a slash, so that file paths always
    // leave with '/'.
    explicit Atom(zsp::String const& text);
};
static_assert(sizeof(Atom) == sizeof(t_atom));

// A reference to one host atom that it does not own.
class AtomRef
{
public:
    AtomRef() noexcept = default;
    explicit AtomRef(t_atom* atom) noexcept : atom(atom) {}

    t_atom* Get() const noexcept { return atom; }
    long GetType() const noexcept { return atom->a_type; }
    // A symbol's name, a float (in single precision) or a long as text; empty for other types.
    zsp::String ToString() const;

private:
    t_atom* atom = nullptr;
};

// One reference per atom of an incoming list, in order.
class AtomArrayRef : public zsp::Vector<AtomRef>
{
public:
    AtomArrayRef() noexcept = default;
    AtomArrayRef(long argc, t_atom* argv);

    // Each atom's text followed by one space, trailing spaces removed.
    zsp::String ToString() const;
    // With exactCount, as many atoms as letters; otherwise at least as many. Letter by letter:
    // 'f' a float, 'i' or 'l' a long, 'n' a long or a float, 's' a symbol, 'b' a long or float
    // of value 0 or 1 (an atom of any other type also passes); any other letter fails.
    bool CheckAtomsFormat(char const* format, bool exactCount) const;
};

// Error "<text> " and the atoms' text, in the object's name.
void post_error_message(t_object* x, AtomArrayRef const& atoms, zsp::String const& text);
void post_error_message(t_object* x, unsigned long argc, t_atom* argv, zsp::String const& text);

} // namespace maxmsp
