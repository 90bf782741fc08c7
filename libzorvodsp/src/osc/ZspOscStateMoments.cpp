// The state at a moment of the message order: markers in the queue where saves were asked for,
// the states taken at them, and the audio thread's stop at a marker (see ZspOscInterface.h).
#include "osc/ZspOscInterface.h"

#include <algorithm>
#include <random>

namespace zsp
{

OscAddress const& OscInterface::momentMarkerAddress()
{
    static OscAddress const address("/state/moment");
    return address;
}

std::int64_t OscInterface::momentMarkerToken()
{
    // One per process: only the markers made here carry it, so a message of the same shape that
    // arrives from outside is an ordinary (unhandled) message.
    static std::int64_t const token = [] {
        std::random_device device;
        return (static_cast<std::int64_t>(device()) << 32) ^ static_cast<std::int64_t>(device());
    }();
    return token;
}

// Returns the moment a marker carries, or 0 for any other message, so a real moment must not be 0.
// The type tests come before GetInt64 is called, and the address is matched last.
std::uint64_t OscInterface::momentOfMarker(OscMessage const& message) const noexcept
{
    if (message.GetNumArguments() != 2 || message.GetArgument(0).GetType() != 'h' ||
        message.GetArgument(1).GetType() != 'h' || message.GetArgument(1).GetInt64() != m_momentToken ||
        !message.PatternMatches(momentMarkerAddress()))
        return 0;
    return static_cast<std::uint64_t>(message.GetArgument(0).GetInt64());
}

// The returned number is the key for TakeStateAtMoment. When queued, the marker takes its place
// behind the messages already waiting and the state is taken once it is reached; otherwise the
// queue is run here first, so that the state includes those messages.
std::uint64_t OscInterface::MarkStateMoment(bool queued)
{
    std::uint64_t const moment = m_nextMoment.fetch_add(1);
    if (queued)
    {
        OscMessage marker{OscAddressPattern(momentMarkerAddress())};
        marker.Add(static_cast<long long>(moment));
        marker.Add(static_cast<long long>(m_momentToken));
        AddToQueue(marker);
        return moment;
    }
    runQueuedMessagesFirst();
    takeStateNow(moment);
    return moment;
}

// Looks among the states already taken, then at the moment now held, then, if allowed, runs the
// queue to reach the marker. Each state is handed out once; an empty result means it was not taken
// yet, cannot be taken here, or was already collected.
std::optional<OscBundle> OscInterface::TakeStateAtMoment(std::uint64_t moment, bool runQueueHere)
{
    if (std::optional<OscBundle> taken = takeTakenState(moment))
        return taken;
    if (GetHeldMoment() == moment)
    {
        if (!takeHeldMomentHere())
            return std::nullopt;
        return takeTakenState(moment);
    }
    if (!runQueueHere)
        return std::nullopt;
    runQueuedMessagesFirst();
    return takeTakenState(moment);
}

bool OscInterface::TakeHeldMoment()
{
    if (GetHeldMoment() == 0)
        return false;
    return takeHeldMomentHere();
}

void OscInterface::takeStateNow(std::uint64_t moment)
{
    // Gathered before locking, so the lock covers only the change to the list.
    OscBundle state = GetCurrentStateAsOscBundle();
    std::lock_guard<std::mutex> const lock(m_takenStatesLock);
    m_takenStates.push_back(TakenState{moment, std::move(state)});
}

std::optional<OscBundle> OscInterface::takeTakenState(std::uint64_t moment)
{
    std::lock_guard<std::mutex> const lock(m_takenStatesLock);
    auto const found = std::find_if(m_takenStates.begin(), m_takenStates.end(),
                                    [moment](TakenState const& taken) { return taken.moment == moment; });
    if (found == m_takenStates.end())
        return std::nullopt;
    OscBundle state = std::move(found->state);
    m_takenStates.erase(found);
    return state;
}

// True also when no moment was held, which is why TakeHeldMoment tests for that case itself.
bool OscInterface::takeHeldMomentHere()
{
    std::uint64_t const held = GetHeldMoment();
    if (held == 0)
        return true;
    if (mustStopAtMoments())
        return false;
    takeStateNow(held);
    // Cleared only after the state is stored, because the held moment is what keeps the state
    // unchanged.
    m_heldMoment.store(0, std::memory_order_release);
    return true;
}

// Runs the elements from `first` on and continues after a failure, returning false if one failed.
// For a stop at a marker at index 2, `stoppedAt` is 3, so resuming there does not meet the marker
// again; without a stop, `stoppedAt` is left unwritten.
bool OscInterface::runElements(OscBundle const& pending, unsigned long first, MessageFlag const& flag, bool mayStop,
                               bool& stopped, unsigned long& stoppedAt)
{
    bool result = true;
    stopped = false;
    for (unsigned long i = first; i < pending.Size(); ++i)
    {
        OscBundle::Element const& element = pending[i];
        if (OscMessage const* message = element.GetMessage())
        {
            if (std::uint64_t const moment = momentOfMarker(*message); moment != 0)
            {
                if (mayStop && mustStopAtMoments())
                {
                    // The state stays as it is at this marker until another thread has taken it.
                    m_heldMoment.store(moment, std::memory_order_release);
                    stopped = true;
                    stoppedAt = i + 1;
                    // Loaded once, so the pointer tested is the pointer called. The held moment is
                    // already set when the listener hears of it.
                    if (MomentListener* const listener = m_momentListener.load())
                        listener->StateMomentReached();
                    return result;
                }
                takeStateNow(moment);
                continue;
            }
            if (!processOneMessage(*message, flag))
                result = false;
        }
        else if (OscBundle const* nested = element.GetBundle())
        {
            if (!processBundle(*nested, flag))
                result = false;
        }
    }
    return result;
}

} // namespace zsp
