/*
 * Carries console lines from the audio thread to the main thread through a ring of slots made in
 * the constructor. Keep fills the slot at written and sets the queue element; PostKept, run by
 * that element or by Report off the audio thread, hands the slots from posted up to written to the
 * poster. Keep alone advances written and PostKept alone advances posted, so neither has to wait
 * for the other.
 */
#include "AudioThreadPosts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace consoleposts
{

void PostPlain(t_object* owner, std::int32_t kind, char const* text, void*)
{
    switch (kind)
    {
    case kMessage:
        object_post(owner, "%s", text);
        break;
    case kWarning:
        object_warn(owner, "%s", text);
        break;
    case kError:
        object_error(owner, "%s", text);
        break;
    case kBug:
        object_bug(owner, "%s", text);
        break;
    default:
        break;
    }
}

AudioThreadPosts::AudioThreadPosts(t_object* owner_, std::uint32_t slots_, Poster poster_, void* context_)
    : owner(owner_), poster(poster_ != nullptr ? poster_ : PostPlain), context(context_),
      numSlots(std::max<std::uint32_t>(slots_, 1)), slots(std::make_unique<Slot[]>(numSlots)),
      turn(qelem_new(this, reinterpret_cast<method>(&AudioThreadPosts::postFromMainThread)))
{
}

AudioThreadPosts::~AudioThreadPosts()
{
    // Frees the queue element first, which also cancels a pending turn that would otherwise call
    // into a destroyed object.
    if (turn != nullptr)
        qelem_free(turn);
}

void AudioThreadPosts::Keep(std::int32_t kind, std::initializer_list<std::string_view> pieces) noexcept
{
    std::uint32_t const w = written.load(std::memory_order_relaxed);
    // The difference is the number of lines still waiting: with 2 slots, written 2 and posted 0, a
    // third line is counted as dropped instead of overwriting an unread slot.
    if (w - posted.load(std::memory_order_acquire) >= numSlots)
        dropped.fetch_add(1, std::memory_order_relaxed);
    else
    {
        Slot& slot = slots[w % numSlots];
        slot.kind = kind;
        std::size_t length = 0;
        for (std::string_view const piece : pieces)
        {
            // Leaves room for the closing zero: after a 9 byte piece at most 1014 bytes of the
            // next are copied, and once the slot is full further pieces add 0.
            std::size_t const n = std::min(piece.size(), kTextBytes - 1 - length);
            std::memcpy(slot.text + length, piece.data(), n);
            length += n;
        }
        slot.text[length] = '\0';
        // Published last, with release, so that a reader who sees the new count also sees the
        // finished slot.
        written.store(w + 1, std::memory_order_release);
    }
    if (turn != nullptr)
        qelem_set(turn);
}

void AudioThreadPosts::Report(std::int32_t kind, std::initializer_list<std::string_view> pieces) noexcept
{
    if (isr() != 0)
    {
        Keep(kind, pieces);
        return;
    }
    PostKept();
    // Joining the pieces can allocate and throw, and an exception leaving a noexcept function
    // would end the host.
    try
    {
        std::string text;
        for (std::string_view const piece : pieces)
            text += piece;
        poster(owner, kind, text.c_str(), context);
    }
    catch (...)
    {
    }
}

void AudioThreadPosts::PostKept() noexcept
{
    std::uint32_t const end = written.load(std::memory_order_acquire);
    for (std::uint32_t p = posted.load(std::memory_order_relaxed); p != end; ++p)
    {
        Slot const& slot = slots[p % numSlots];
        poster(owner, slot.kind, slot.text, context);
        // Advanced after the poster returns, because from then on Keep may overwrite this slot.
        posted.store(p + 1, std::memory_order_release);
    }
    // Reading and zeroing are one step, so a line dropped meanwhile is counted for the next
    // warning.
    if (std::uint32_t const lost = dropped.exchange(0, std::memory_order_relaxed); lost != 0)
    {
        char text[80];
        std::snprintf(text, sizeof text, "%u console posts of the audio thread were dropped", unsigned(lost));
        poster(owner, kWarning, text, context);
    }
}

void AudioThreadPosts::postFromMainThread(AudioThreadPosts* posts) { posts->PostKept(); }

} // namespace consoleposts
