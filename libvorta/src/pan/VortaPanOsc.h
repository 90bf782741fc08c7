// The OSC vocabulary object every panner owns. The panner's ProcessMessage, state and
// documentation forward to it; it keeps nothing of its own beyond the reference to its panner.
//
// One receiver serves every panner type: it calls the panner's virtual setters, and each panner
// decides what a setter does (most do nothing in the base), so a message a type does not support
// is accepted without effect. Where the vocabulary depends on the type, the receiver reads the
// panner's type or asks its capability queries (SupportsOmniSpread, SupportsDivergence,
// Is2DPanner, GetHoaOrder).
//
// Arguments are read by form, not by exact type tag: a boolean is T, F or an integer (true only
// for 1), a number is i, h, f or d, an unsigned count may also be a real with a whole
// non-negative value. Addresses that name one source or speaker carry a 1-based index, which may
// be an OSC wildcard. A message holding a NaN or an infinity is left to the processor's common
// and "/dsp" vocabularies: no panner parameter takes it.
//
// Threads: no lock; messages run where the panner's OSC messages are executed, never while the
// panner processes audio.
#pragma once

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

namespace Vorta
{

class Pan;

class PanOscReceiver : public zsp::OscInterface
{
public:
    // Bound for life; the panner owns the receiver.
    explicit PanOscReceiver(Pan& pan) noexcept : pan(pan) {}
    ~PanOscReceiver() override;

    // Offers the message to every handler in a fixed order and ORs their results: a message may
    // be taken by several entries. Only "/sources" returns at once. An exception ends the
    // dispatch; what earlier steps changed stays.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

    // The panner's settings in this vocabulary: sent back to a panner of the same type and size,
    // every message is taken and restores them.
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    // "/source/number", /source/N/aed and /source/N/mute.
    zsp::OscBundle GetSourcePositionsAsOscBundle() const;
    // "/speaker/number" and /speakers/aed; empty for the fixed-output types.
    zsp::OscBundle GetSpeakerPositionsAsOscBundle() const;

    // The addresses the panner's type understands (a part of the vocabulary). The flag is not
    // used.
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    // ---- address families; each returns true when it took the message ----
    bool processSourceMessage(zsp::OscMessage const& message);
    bool processSpeakerMessage(zsp::OscMessage const& message);
    bool processListenerMessage(zsp::OscMessage const& message);
    bool processReferenceMessage(zsp::OscMessage const& message);
    bool processSpreadMessage(zsp::OscMessage const& message);
    bool processNearfieldMessage(zsp::OscMessage const& message);

protected:
    Pan& pan;

    // A refusal's reason written by a handler (noteRefusal: the text noted before is cleared).
    zsp::BoundedText refusal() noexcept { return noteRefusal(); }

private:
    // Top-level groups of the dispatch, in their order.
    bool processDivergenceMessage(zsp::OscMessage const& message);
    bool processNeighborsMessage(zsp::OscMessage const& message);
    bool processSpeakersListMessage(zsp::OscMessage const& message);
    bool processSourcesListMessage(zsp::OscMessage const& message);
    bool processNumberMessage(zsp::OscMessage const& message);
    bool processHrtfMessage(zsp::OscMessage const& message);
    bool processParameterMessage(zsp::OscMessage const& message);
    bool processExportMessage(zsp::OscMessage const& message);

    // One source's sub-message (its first two address parts removed).
    bool processOneSourceMessage(unsigned int source, zsp::OscMessage const& subMessage);
    // "/listener/..." or "/reference/..." read from its second part: "/orientation", "/yaw",
    // "/pitch", "/roll" of the listener.
    bool processOrientationMessage(zsp::OscMessage const& message);
    enum class EulerAngle
    {
        Yaw,
        Pitch,
        Roll,
    };
    // Replaces one of the z-y-x Euler angles of the listener's orientation (degrees), keeping
    // the other two.
    void setListenerAngle(EulerAngle const& angle, double degrees);
    // The listener's position from "/listener/<coordinates>" or "/reference/<coordinates>".
    bool processListenerPositionMessage(zsp::OscMessage const& message);
};

} // namespace Vorta
