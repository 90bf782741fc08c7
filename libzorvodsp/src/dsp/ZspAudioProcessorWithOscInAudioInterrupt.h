// The base of every concrete processor: an audio processor with auto-mute that is also an OSC
// endpoint. While the host's audio runs, messages are queued and run by the audio thread at the
// start of the next block (enterAudioCallback), so a parameter never changes inside a block
// and processing code needs no lock. Adds the "/dsp" vocabulary (mute, bypass, sample rate,
// block size, auto-mute, clear, status), its state and its documentation.
//
// A subclass implements Process, overrides ProcessMessage (offering each message to
// processCommonAndDspMessage first, then to its own addresses) and the hooks
// getCurrentStateAsOscBundle and getOscDocumentation for its own part.
#pragma once

#include "containers/ZspStringArray.h"
#include "dsp/ZspAudioProcessorWithAutoMute.h"
#include "osc/ZspOscInterface.h"

namespace zsp
{

class AudioProcessorWithOscInAudioInterrupt : public AudioProcessorWithAutoMute, public OscInterface
{
public:
    // The "/dsp/buffersize" range.
    static constexpr unsigned int kMinOscBlockSize = 1;
    static constexpr unsigned int kMaxOscBlockSize = 81920;

    AudioProcessorWithOscInAudioInterrupt(unsigned int numInputs, unsigned int numOutputs);
    ~AudioProcessorWithOscInAudioInterrupt() override;

    // The host's entries. queued true: a copy goes to the queue and the result is true whatever
    // the message is (it is reported when the audio thread runs it). queued false: the queue's
    // leftovers (audio stopped before they ran) run first, then the message runs now; the
    // result is the handler's, an unhandled message is reported.
    bool ProcessOsc(OscMessage const& message, MessageFlag const& flag, bool queued);
    bool ProcessOsc(OscBundle const& bundle, MessageFlag const& flag, bool queued);

    // The "/dsp" vocabulary; false for anything else or for arguments its address refuses.
    bool ProcessDspMessage(OscMessage const& message, MessageFlag const& flag);

    // The processor's own messages, then (when supportsOscDspMessages) the "/dsp" state.
    OscBundle GetCurrentStateAsOscBundle() const override;
    OscBundle GetCurrentStateAsOscBundle(bool withDspState) const;
    // "/dsp/mute", "/dsp/bypass", "/dsp/samplerate", "/dsp/buffersize", "/dsp/automute/attack",
    // "/dsp/automute" and "/dsp/latency", in this order.
    OscBundle GetDspStateAsOscBundle() const;
    // The processor's own entries, the "/dsp" entries and the common vocabulary's.
    OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    // "samplerate : 48 kHz", buffer size, inlets, outlets, connected and active inlets, latency.
    StringArray getDspStatus() const;

protected:
    // Runs the queue (try-lock only); failures escaping it are posted as errors and the block
    // goes on.
    void enterAudioCallback() override;

    // ProcessCommonMessage, then ProcessDspMessage.
    bool processCommonAndDspMessage(OscMessage const& message, MessageFlag const& flag);

    // ---- the subclass's part ----
    virtual OscDocumentation getOscDocumentation() const;
    virtual OscBundle getCurrentStateAsOscBundle() const;
    // False: the "/dsp" part is neither reported nor documented (still understood).
    virtual bool supportsOscDspMessages() const { return true; }
};

} // namespace zsp
