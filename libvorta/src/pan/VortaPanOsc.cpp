#include "pan/VortaPanOsc.h"

#include "pan/VortaPan.h"

namespace Vorta
{

PanOscReceiver::~PanOscReceiver() = default;

bool PanOscReceiver::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    bool handled = pan.ProcessCommonMessage(message, flag);
    handled |= pan.ProcessDspMessage(message, flag);
    return handled;
}

zsp::OscBundle PanOscReceiver::GetCurrentStateAsOscBundle() const
{
    return zsp::OscBundle();
}

zsp::OscDocumentation PanOscReceiver::GetOscDocumentation(bool /*withCommonMessages*/) const
{
    return zsp::OscDocumentation();
}

} // namespace Vorta
