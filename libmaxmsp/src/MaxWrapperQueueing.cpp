/*
 * Decides whether messages must be queued, and picks out those that need handling of their own:
 * the wrapper's commands, preset file messages and "/post/state". The bundle tests share one
 * recursive search that takes a test for a single message and ends at the first match.
 */
#include "MaxWrapperQueueing.h"

#include "MaxWrapperStartup.h"

#include "osc/ZspCommonPatterns.h"

#include <maxsdk.h>

namespace maxmsp
{

// The DSP state is read anew at each call, so outside Live the answer can change between two
// calls.
bool MustQueueMessages() { return IsRunningInAbletonLive() || sys_getdspstate() != 0; }

// The qualified name is needed: a plain MustQueueMessages() would find this member and call itself
// without end.
bool MspMessageQueueingPolicy::MustQueueMessages() const { return maxmsp::MustQueueMessages(); }

void PrepareQueueing()
{
    (void)zsp::CommonPatterns::set();
    (void)zsp::CommonPatterns::preset();
}

bool IsPresetFileMessage(zsp::OscMessage const& message)
{
    return zsp::OscInterface::GetPresetFileWork(message) != zsp::OscInterface::PresetFileWork::kNone;
}

namespace
{

// Depth first, in bundle order; an empty bundle gives false.
template <typename Test>
bool anyMessageOf(zsp::OscBundle const& bundle, Test const& test)
{
    for (zsp::OscBundle::Element const& element : bundle)
    {
        if (zsp::OscMessage const* message = element.GetMessage())
        {
            if (test(*message))
                return true;
        }
        else if (zsp::OscBundle const* nested = element.GetBundle())
        {
            if (anyMessageOf(*nested, test))
                return true;
        }
    }
    return false;
}

} // namespace

WrapperMessage GetWrapperMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // Addresses are compared as text, so a pattern such as "/dum*" is no wrapper message, although
    // it would match "/dump".
    if (pattern.HasWildcards())
        return WrapperMessage::kNone;
    unsigned long const arguments = message.GetNumArguments();
    if (arguments == 0)
    {
        zsp::String const address = pattern.ToString();
        if (address == zsp::String("/dump"))
            return WrapperMessage::kDump;
        if (address == zsp::String("/dump/dsp/latency"))
            return WrapperMessage::kDumpLatency;
        return WrapperMessage::kNone;
    }
    // Without an argument, or with a number, "/preset/export" gives kNone.
    if (arguments == 1 && message.GetArgument(0).GetType() == 's' &&
        pattern.ToString() == zsp::String("/preset/export"))
        return WrapperMessage::kExport;
    return WrapperMessage::kNone;
}

bool ContainsWrapperMessage(zsp::OscBundle const& bundle)
{
    return anyMessageOf(bundle,
                        [](zsp::OscMessage const& message) { return GetWrapperMessage(message) != WrapperMessage::kNone; });
}

bool ContainsReaderOrPresetFileMessage(zsp::OscBundle const& bundle)
{
    return anyMessageOf(bundle, [](zsp::OscMessage const& message) {
        return IsPresetFileMessage(message) ||
               (message.GetNumArguments() == 0 && message.GetPattern().ToString() == zsp::String("/post/state"));
    });
}

} // namespace maxmsp
