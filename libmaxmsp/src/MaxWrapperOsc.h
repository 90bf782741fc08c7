// The bridge between Max messages and OSC. A Max message whose selector is an OSC address becomes
// a zsp::OscMessage; a "FullPacket" message (two longs: the byte length and the memory address
// of one encoded OSC packet) becomes a zsp::OscBundle; OSC messages and bundles leave by outlets
// as plain Max messages or as "FullPacket".
//
// "FullPacket" passes bytes by address: they belong to the sender and live only until its outlet
// call returns, so a receiver decodes them during the call. The address must come from a live
// packet of a sender in this process (nothing that delays or stores messages may sit between
// the two); the receiver cannot check it, only the length.
#pragma once

#include "MaxWrapperTypes.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <maxsdk.h>

#include <atomic>
#include <mutex>

namespace maxmsp
{

// Longest packet a "FullPacket" message may announce; a longer one is refused unread.
constexpr long long kMaximumFullPacketSize = 64ll * 1024 * 1024;

// Serialises address parsing (which interns words in the library's shared pool) and packet
// decoding of the conversions below.
std::recursive_mutex& getGlobalCriticalSection();

// Throws "malformed OSC address (missing initial '/') : " and the message when the selector does
// not start with '/', the address parser's error for a refused pattern, and "unexpected atom
// type (A_COMMA) in " (or A_SEMI, A_DOLLAR, A_DOLLSYM, or no name) and the quoted message for
// an atom that has no OSC form. Longs become 'h', floats 'f', symbols and objects 's'.
zsp::OscMessage Atoms2OscMessage(t_object* x, t_symbol* selector, AtomArrayRef const& atoms);
zsp::OscMessage Atoms2OscMessage(t_object* x, t_symbol* selector, long argc, t_atom* argv);
void AddAtoms(t_object* x, zsp::OscMessage& message, AtomArrayRef const& atoms);

// The packet of a "FullPacket" message: a bundle as it is, a message in a bundle of its own.
// Throws "invalid FullPacket message  : " and the atoms unless they are exactly two longs with a
// length from 0 to kMaximumFullPacketSize and, for a non-empty packet, a non-null address; the
// codec's errors otherwise ("Corrupted FullPacket message. ..." when the bytes are no OSC at all).
zsp::OscBundle FullPacketToBundle(AtomArrayRef const& atoms);
zsp::OscBundle FullPacketToBundle(t_atom* argv, long argc);
// The same packet decoded into `destination`, reusing what it holds (see
// zsp::OscInputStream::ReadPacketInto): a packet of the shape decoded before allocates nothing.
// The same errors; after one the destination holds an unspecified part of the packet.
void FullPacketToBundle(AtomArrayRef const& atoms, zsp::OscBundle& destination);
void FullPacketToBundle(t_atom* argv, long argc, zsp::OscBundle& destination);

// One object's kept bundle for its "FullPacket" messages, so that receiving a packet of a shape
// seen before allocates nothing. One delivery at a time uses it: a packet that arrives meanwhile
// (from another thread, or sent back to the object by a handler of the packet being run) is
// decoded into a bundle of its own.
class FullPacketReceiver
{
public:
    // Decodes the packet (errors as FullPacketToBundle) and calls use(bundle) while the bundle
    // is valid.
    template <typename Use>
    void Receive(t_atom* argv, long argc, Use&& use)
    {
        bool expected = false;
        if (!m_inUse.compare_exchange_strong(expected, true, std::memory_order_acquire))
        {
            zsp::OscBundle own;
            FullPacketToBundle(argv, argc, own);
            use(own);
            return;
        }
        struct Release
        {
            std::atomic<bool>& inUse;
            ~Release() { inUse.store(false, std::memory_order_release); }
        } const release{m_inUse};
        FullPacketToBundle(argv, argc, m_kept);
        use(m_kept);
    }

private:
    zsp::OscBundle m_kept;
    std::atomic<bool> m_inUse{false};
};

// One atom per argument: 'T' and 'F' longs 1 and 0, 'f' float, 'h' and 'i' long, 's' symbol
// (backslashes turned into slashes). Any other argument gives no atom and posts the error
// "error here (unexpected OSC type tag)".
zsp::Vector<Atom> ConvertArgumentsToAtoms(zsp::OscMessage const& message);

// The message out of the outlet with its address as selector. A message whose arguments all
// have no atom form sends nothing.
void OutletOsc(void* outlet, zsp::OscMessage const& message);
// A bundle of one message goes out as that message. flatten: each message in order (nested
// bundles flattened). Otherwise one "FullPacket" with the encoded bundle, valid during the call.
void OutletFullPacket(void* outlet, zsp::OscBundle const& bundle, bool flatten);

// The object's "dumpout" outlet, or null after posting "no dump outlet".
void* GetDumpOutlet(t_object* x);
void DumpOsc(t_object* x, zsp::OscMessage const& message);
void DumpFullPacket(t_object* x, zsp::OscBundle const& bundle, bool flatten);

} // namespace maxmsp
