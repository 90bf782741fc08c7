// Console lines of the audio thread. A console post allocates and locks, so what fails on the
// audio thread (a kernel's failure, a message handler's exception, a block the object cannot
// take) is written into slots the object made at creation, without allocating, locking or
// waiting, and posted in the object's name from the main thread at its next turn (a queue
// element): once each, in the order kept. A line is cut at kTextBytes - 1 bytes; a line that
// finds every slot still waiting is counted, and the count posted once there is room again
// ("N console posts of the audio thread were dropped").
//
// Threads: one thread keeps at a time (the object's audio thread); the queue element posts on
// the main thread. Made and destroyed on the main thread, the object out of the DSP chain.
#pragma once

#include <maxsdk.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace consoleposts
{

// The kinds of a console line (the newer library's notification kinds have the same numbers).
enum Kind : std::int32_t
{
    kMessage = 0,
    kWarning = 1,
    kError = 2,
    kBug = 3
};

// Posts one line in the owner's name, on the main thread.
using Poster = void (*)(t_object* owner, std::int32_t kind, char const* text, void* context);
// object_post, object_warn, object_error or object_bug with the text; other kinds post nothing.
void PostPlain(t_object* owner, std::int32_t kind, char const* text, void* context);

class AudioThreadPosts
{
public:
    static constexpr std::size_t kTextBytes = 1024;

    // Main thread: `slots` lines may wait at once (at least 1).
    AudioThreadPosts(t_object* owner, std::uint32_t slots, Poster poster = PostPlain, void* context = nullptr);
    ~AudioThreadPosts();
    AudioThreadPosts(AudioThreadPosts const&) = delete;
    AudioThreadPosts& operator=(AudioThreadPosts const&) = delete;

    // The audio thread: keeps the line made of the pieces, one after the other, and asks for the
    // main thread's turn.
    void Keep(std::int32_t kind, std::initializer_list<std::string_view> pieces) noexcept;
    void Keep(std::int32_t kind, std::string_view text) noexcept { Keep(kind, {text}); }
    // Any thread: on the audio thread (isr()) kept, elsewhere posted at once (after what was kept
    // before, so that the lines keep their order).
    void Report(std::int32_t kind, std::initializer_list<std::string_view> pieces) noexcept;

    // Main thread: posts what is waiting (the queue element's routine).
    void PostKept() noexcept;

private:
    struct Slot
    {
        std::int32_t kind = 0;
        char text[kTextBytes] = {};
    };
    static void postFromMainThread(AudioThreadPosts* posts);

    t_object* owner;
    Poster poster;
    void* context;
    std::uint32_t const numSlots;
    std::unique_ptr<Slot[]> slots;
    std::atomic<std::uint32_t> written{0}; // counts; the slot is the count modulo numSlots
    std::atomic<std::uint32_t> posted{0};
    std::atomic<std::uint32_t> dropped{0};
    void* turn;
};

} // namespace consoleposts
