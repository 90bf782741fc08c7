#include "MaxWrapperQueueing.h"

#include "MaxWrapperStartup.h"

#include "osc/ZspCommonPatterns.h"

#include <maxsdk.h>

namespace maxmsp
{

bool MustQueueMessages() { return IsRunningInAbletonLive() || sys_getdspstate() != 0; }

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

bool ContainsPresetFileMessage(zsp::OscBundle const& bundle) { return anyMessageOf(bundle, IsPresetFileMessage); }

} // namespace maxmsp
