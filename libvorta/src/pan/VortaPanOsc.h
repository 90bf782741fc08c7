// The OSC vocabulary object every panner owns. The panner's ProcessMessage, state and
// documentation forward to it; it keeps nothing of its own beyond the reference to its panner.
// So far it answers the common and "/dsp" vocabularies of the panner's processor; the panner's
// own families (source, speaker, listener, spread, ...) are handled here as they are added.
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

    // Offers the message to every handler and ORs their results.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

protected:
    Pan& pan;
};

} // namespace Vorta
