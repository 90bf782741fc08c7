/*
 * Converts between Max messages and OSC in both directions. Inbound, a selector and its atoms
 * become an OSC message, or the length and address of a "FullPacket" are checked and its bytes
 * decoded into a bundle; refused input is thrown as an exception. Outbound, arguments become atoms
 * and leave by an outlet, a bundle either message by message or as one encoded packet, and errors
 * are posted instead of thrown. Address parsing and packet decoding share one recursive lock, and
 * the dump functions look up the outlet and then take the same outbound path.
 */
#include "MaxWrapperOsc.h"

#include "MaxWrapperCommonSymbols.h"
#include "MaxWrapperConsole.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscLimits.h"
#include "osc/ZspOscOutputStream.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace maxmsp
{

namespace
{

// Built from the address and the atoms as given, not from the arguments added so far, so an error
// shows the whole message.
zsp::String QuotedMessage(zsp::OscMessage const& message, AtomArrayRef const& atoms)
{
    return (message.GetPattern().ToString() + " " + atoms.ToString()).Quoted('"');
}

char const* UnexpectedAtomText(long type)
{
    switch (type)
    {
    case A_SEMI:
        return "unexpected atom type (A_SEMI) in ";
    case A_COMMA:
        return "unexpected atom type (A_COMMA) in ";
    case A_DOLLAR:
        return "unexpected atom type (A_DOLLAR) in ";
    case A_DOLLSYM:
        return "unexpected atom type (A_DOLLSYM) in ";
    default:
        return "unexpected atom type in ";
    }
}

zsp::Exception InvalidFullPacket(AtomArrayRef const& atoms)
{
    return zsp::Exception("invalid FullPacket message  : " + atoms.ToString(), ZSP_HERE);
}

// The atom of an argument, or nothing for a type without one.
std::optional<Atom> ArgumentAtom(zsp::OscArgument const& argument)
{
    Atom atom;
    switch (argument.GetType())
    {
    // Booleans become plain longs and lose their type: 'T' leaves as 1 and would come back through
    // AddAtoms as 'h'.
    case 'T':
        atom_setlong(&atom, 1);
        return atom;
    case 'F':
        atom_setlong(&atom, 0);
        return atom;
    case 'f':
        atom_setfloat(&atom, argument.GetFloat32());
        return atom;
    case 'h':
        atom_setlong(&atom, static_cast<t_atom_long>(argument.GetInt64()));
        return atom;
    case 'i':
        atom_setlong(&atom, argument.GetInt32());
        return atom;
    case 's':
        return Atom(argument.GetValueAsString());
    default:
        // An empty result lets each caller post its own error text and go on with the next
        // argument.
        return std::nullopt;
    }
}

} // namespace

std::recursive_mutex& getGlobalCriticalSection()
{
    // Built on first use, which the language makes thread-safe. It is recursive so that a thread
    // already holding it can call a conversion that locks it again.
    static std::recursive_mutex mutex;
    return mutex;
}

// ---- Max message to OSC ----

zsp::OscMessage Atoms2OscMessage(t_object* x, t_symbol* selector, AtomArrayRef const& atoms)
{
    // A null selector counts as an empty name, which has no initial '/' and is refused below.
    zsp::String const name(selector != nullptr ? selector->s_name : "");
    if (name.IndexOfFirstOccurence('/') != 0)
    {
        // The message as it came, but one beyond an address's bytes (a word of megabytes, tens of
        // thousands of atoms) only by its start: the console would take seconds to show it.
        zsp::String text = name;
        if (text.Length() <= zsp::OscLimits::kMaximumAddressBytes && atoms.Size() <= zsp::OscLimits::kMaximumArguments)
            text = name + " " + atoms.ToString();
        // Tested again after the join, because the atoms can push a short name over the limit.
        if (text.Length() > zsp::OscLimits::kMaximumAddressBytes)
            text = zsp::OscLimits::Preview(text.ToStringView());
        throw zsp::Exception("malformed OSC address (missing initial '/') : " + text, ZSP_HERE);
    }
    // The optional lets the message be built inside the locked block and outlive it, so AddAtoms
    // runs without the lock.
    std::optional<zsp::OscMessage> message;
    {
        std::lock_guard<std::recursive_mutex> const lock(getGlobalCriticalSection());
        message.emplace(zsp::OscAddressPattern(name));
    }
    AddAtoms(x, *message, atoms);
    // The move is written out because *message refers into the optional and is not a local that
    // return would move by itself.
    return std::move(*message);
}

zsp::OscMessage Atoms2OscMessage(t_object* x, t_symbol* selector, long argc, t_atom* argv)
{
    return Atoms2OscMessage(x, selector, AtomArrayRef(argc, argv));
}

void AddAtoms(t_object*, zsp::OscMessage& message, AtomArrayRef const& atoms)
{
    // Arguments already present count too: 3 present and 2 new atoms are tested as 5. The test
    // comes before the first Add, so a message refused for its size is left unchanged.
    if (message.GetNumArguments() + atoms.Size() > zsp::OscLimits::kMaximumArguments)
        throw zsp::Exception("too many atoms for an OSC message: " +
                                 zsp::String(message.GetNumArguments() + atoms.Size()) + " (at most " +
                                 zsp::String(zsp::OscLimits::kMaximumArguments) + ") in " +
                                 zsp::OscLimits::Preview(message.GetPattern().ToString().ToStringView()),
                             ZSP_HERE);
    message.ReserveArguments(message.GetNumArguments() + atoms.Size());
    for (AtomRef const& ref : atoms)
    {
        t_atom const* const atom = ref.Get();
        switch (atom->a_type)
        {
        case A_LONG:
            // The cast gives an 'h' argument whatever the width of the platform's atom long.
            message.Add(static_cast<long long>(atom_getlong(atom)));
            break;
        case A_FLOAT:
            // Narrowed to the 32 bits of an OSC 'f', so a double loses precision here.
            message.Add(static_cast<float>(atom_getfloat(atom)));
            break;
        case A_SYM:
        case A_OBJ:
            message.Add(zsp::String(atom_getsym(atom)->s_name));
            break;
        default:
            // The atoms before the refused one have already been added to the message when this
            // throws.
            throw zsp::Exception(UnexpectedAtomText(atom->a_type) + QuotedMessage(message, atoms), ZSP_HERE);
        }
    }
}

namespace
{

// The packet of `length` bytes at `address`, whose length and address were checked, decoded
// into the destination.
void DecodeFullPacket(long long length, std::uintptr_t address, zsp::OscBundle& destination)
{
    try
    {
        std::lock_guard<std::recursive_mutex> const lock(getGlobalCriticalSection());
        // The cast loses nothing: IsPlausiblePacket has limited the length to 0 up to 67108864,
        // which fits a 32-bit unsigned long.
        auto const size = static_cast<unsigned long>(length);
        zsp::OscInputStream(reinterpret_cast<void const*>(address), size).ReadPacketInto(destination, size);
    }
    catch (zsp::Exception const& error)
    {
        // The codec's error is recognised by its wording alone. If that text changes, this hint is
        // no longer given and the codec's own text is thrown below.
        if (std::strstr(error.what(), "OSC input stream: invalid bundle element content") != nullptr)
            throw zsp::Exception("Corrupted FullPacket message. Make sure you don't use [speedlim] or [zl] or [defer] or "
                                 "[deferlow], etc.",
                                 ZSP_HERE);
        throw zsp::Exception(zsp::String(error.what()), ZSP_HERE);
    }
    catch (...)
    {
        throw zsp::Exception("Corrupted FullPacket message", ZSP_HERE);
    }
}

// The length is all a receiver can check: never read more than a plausible packet, nor at the
// null address.
bool IsPlausiblePacket(long long length, std::uintptr_t address) noexcept
{
    // A length of 0 passes with any address, null included. 67108864 bytes still pass and one more
    // is refused.
    return length >= 0 && length <= kMaximumFullPacketSize && (length == 0 || address != 0);
}

} // namespace

void FullPacketToBundle(AtomArrayRef const& atoms, zsp::OscBundle& destination)
{
    // Must come first: the two atoms are read below only once they are known to exist and to be
    // longs.
    if (!atoms.CheckAtomsFormat("ll", true))
        throw InvalidFullPacket(atoms);
    long long const length = atom_getlong(atoms[0].Get());
    // Undoes the cast of OutletFullPacket, which sends the pointer as a signed long.
    auto const address = static_cast<std::uintptr_t>(atom_getlong(atoms[1].Get()));
    if (!IsPlausiblePacket(length, address))
        throw InvalidFullPacket(atoms);
    DecodeFullPacket(length, address, destination);
}

void FullPacketToBundle(t_atom* argv, long argc, zsp::OscBundle& destination)
{
    // Checked on the atoms themselves: the atom list of an error text is made only on failure.
    if (argc != 2 || argv == nullptr || argv[0].a_type != A_LONG || argv[1].a_type != A_LONG)
        throw InvalidFullPacket(AtomArrayRef(argc, argv));
    long long const length = atom_getlong(&argv[0]);
    auto const address = static_cast<std::uintptr_t>(atom_getlong(&argv[1]));
    if (!IsPlausiblePacket(length, address))
        throw InvalidFullPacket(AtomArrayRef(argc, argv));
    DecodeFullPacket(length, address, destination);
}

zsp::OscBundle FullPacketToBundle(AtomArrayRef const& atoms)
{
    // A fresh bundle for each call reuses no storage; the overloads with a destination are for
    // that.
    zsp::OscBundle bundle;
    FullPacketToBundle(atoms, bundle);
    return bundle;
}

zsp::OscBundle FullPacketToBundle(t_atom* argv, long argc) { return FullPacketToBundle(AtomArrayRef(argc, argv)); }

// ---- OSC to Max ----

zsp::Vector<Atom> ConvertArgumentsToAtoms(zsp::OscMessage const& message)
{
    zsp::Vector<Atom> atoms;
    atoms.Reserve(message.GetNumArguments());
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        // An argument without an atom is left out, with nothing in its place, so the later ones
        // move up: 1, a blob and 2.5 give the two atoms 1 and 2.5.
        if (std::optional<Atom> const atom = ArgumentAtom(message.GetArgument(i)))
            atoms.PushBack(*atom);
        else
            Console::postError(nullptr, "error here (unexpected OSC type tag)");
    }
    return atoms;
}

void OutletOsc(void* outlet, zsp::OscMessage const& message)
{
    t_symbol* const selector = gensym(message.GetPattern().ToString().c_str());
    // A message without arguments goes out as a bare selector. It is handled apart because an
    // empty atom list further down means that no argument could be converted, and then nothing is
    // sent.
    if (message.GetNumArguments() == 0)
    {
        outlet_anything(outlet, selector, 0, nullptr);
        return;
    }
    zsp::Vector<Atom> atoms;
    atoms.Reserve(message.GetNumArguments());
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        if (std::optional<Atom> const atom = ArgumentAtom(message.GetArgument(i)))
            atoms.PushBack(*atom);
        else
            object_post(nullptr, "error in maxmsp::OutletOsc (unexpected type tag)");
    }
    if (!atoms.IsEmpty())
        outlet_anything(outlet, selector, static_cast<short>(atoms.Size()), atoms.Data());
}

void OutletFullPacket(void* outlet, zsp::OscBundle const& bundle, bool flatten)
{
    // Comes before the test of flatten, so it holds in both modes. A bundle whose single element
    // is another bundle does not take this way.
    if (bundle.Size() == 1 && bundle[0].GetMessage() != nullptr)
    {
        OutletOsc(outlet, *bundle[0].GetMessage());
        return;
    }
    if (flatten)
    {
        // Nested bundles are sent at their place, depth first: a, [b, c], d leaves as a, b, c, d.
        for (zsp::OscBundle::Element const& element : bundle)
        {
            if (zsp::OscMessage const* message = element.GetMessage())
                OutletOsc(outlet, *message);
            else if (zsp::OscBundle const* nested = element.GetBundle())
                OutletFullPacket(outlet, *nested, true);
        }
        return;
    }
    // The atoms below carry only the address of this stream's bytes, so the stream must stay in
    // scope until outlet_anything has returned.
    zsp::OscOutputStream stream(256);
    if (!stream.WriteBundle(bundle))
    {
        // A packet cut short would only fail in every receiver.
        Console::postError(nullptr, "error in maxmsp::OutletFullPacket (the bundle cannot be encoded)");
        return;
    }
    Atom atoms[2];
    atom_setlong(&atoms[0], static_cast<t_atom_long>(stream.GetDataSize()));
    atom_setlong(&atoms[1], static_cast<t_atom_long>(reinterpret_cast<std::uintptr_t>(stream.GetData())));
    // The shared symbol may still be null; gensym interns names, so the fallback gives the one
    // symbol for this name.
    outlet_anything(outlet, CommonSymbols::sym_FullPacket != nullptr ? CommonSymbols::sym_FullPacket : gensym("FullPacket"), 2,
                    atoms);
}

// ---- the dump outlet ----

void* GetDumpOutlet(t_object* x)
{
    t_object* outlet = nullptr;
    t_symbol* const key = CommonSymbols::sym_dumpout != nullptr ? CommonSymbols::sym_dumpout : gensym("dumpout");
    // A failed lookup and a successful one that yields no outlet are treated alike.
    if (object_obex_lookup(x, key, &outlet) != MAX_ERR_NONE || outlet == nullptr)
    {
        Console::postError(x, "no dump outlet");
        return nullptr;
    }
    return outlet;
}

void DumpOsc(t_object* x, zsp::OscMessage const& message)
{
    // On null, GetDumpOutlet has already posted the error, so the message is dropped without a
    // second post.
    if (void* const outlet = GetDumpOutlet(x))
        OutletOsc(outlet, message);
}

void DumpFullPacket(t_object* x, zsp::OscBundle const& bundle, bool flatten)
{
    if (void* const outlet = GetDumpOutlet(x))
        OutletFullPacket(outlet, bundle, flatten);
}

} // namespace maxmsp
