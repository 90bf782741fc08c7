#include "MaxWrapperQueueing.h"

#include "MaxWrapperStartup.h"

#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscAddressMap.h"

#include <maxsdk.h>

namespace maxmsp
{

namespace
{

struct PresetFileAddresses
{
    static zsp::OscAddress const& lookUp(char const* text) { return zsp::OscAddressMap::GetGlobalSymbols()[text]; }

    zsp::OscAddress const* addresses[6] = {&lookUp("/preset/export"), &lookUp("/preset/save"),
                                           &lookUp("/preset/store"),  &lookUp("/preset/load"),
                                           &lookUp("/preset/import"), &lookUp("/preset/recall")};
};

PresetFileAddresses const& PresetAddresses()
{
    static PresetFileAddresses const addresses;
    return addresses;
}

bool IsPresetFileMessage(zsp::OscMessage const& message, unsigned int depth)
{
    if (message.GetNumArguments() != 1 || message.GetArgument(0).GetType() != 's')
        return false;
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // "/set/..." reaches the common vocabulary again with the prefix removed.
    if (depth < 16 && pattern.GetNumPatterns() >= 2 && pattern.StartsWith(zsp::CommonPatterns::set()))
        return IsPresetFileMessage(message.WithFirstPatternsTrimmed(1), depth + 1);
    if (!pattern.StartsWith(zsp::CommonPatterns::preset()))
        return false;
    for (zsp::OscAddress const* address : PresetAddresses().addresses)
        if (message.PatternMatches(*address))
            return true;
    return false;
}

} // namespace

bool MustQueueMessages() { return IsRunningInAbletonLive() || sys_getdspstate() != 0; }

bool MspMessageQueueingPolicy::MustQueueMessages() const { return maxmsp::MustQueueMessages(); }

void PrepareQueueing()
{
    (void)PresetAddresses();
    (void)zsp::CommonPatterns::set();
    (void)zsp::CommonPatterns::preset();
}

bool IsPresetFileMessage(zsp::OscMessage const& message) { return IsPresetFileMessage(message, 0); }

bool ContainsPresetFileMessage(zsp::OscBundle const& bundle)
{
    for (zsp::OscBundle::Element const& element : bundle)
    {
        if (zsp::OscMessage const* message = element.GetMessage())
        {
            if (IsPresetFileMessage(*message))
                return true;
        }
        else if (zsp::OscBundle const* nested = element.GetBundle())
        {
            if (ContainsPresetFileMessage(*nested))
                return true;
        }
    }
    return false;
}

void MainThreadWork::Add(zsp::OscBundle&& bundle)
{
    std::lock_guard<std::mutex> const lock(mutex);
    pending.AddBundle(std::move(bundle));
}

zsp::OscBundle MainThreadWork::TakeAll()
{
    zsp::OscBundle taken;
    std::lock_guard<std::mutex> const lock(mutex);
    std::swap(taken, pending);
    return taken;
}

} // namespace maxmsp
