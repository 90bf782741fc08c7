// The thread that takes the state of a reader's moment as soon as the audio thread stops at its
// marker. While DSP runs, a "/dump", an export or a "/post/state" marks its moment in the
// object's queue; the audio thread's run stops there, since building the state allocates. Taken
// by the main thread, the state would hold every message after the reader for as long as the
// main thread is busy elsewhere (a host redrawing its patcher); taken here, the queue goes on at
// the next block or the one after, however late the main thread then formats and writes it.
//
// One thread for the external's objects (each external links its own copy of the wrapper),
// started off the audio thread when an object first marks a moment in its queue, and joined when
// the last object that may use it is freed. The audio thread wakes it without a lock or an
// allocation: a flag of the object, an atomic flag of the thread and a semaphore post.
#pragma once

namespace maxmsp
{

class StateTaker
{
public:
    // An object that may ask for a state to be taken (the object's state readers).
    class Client
    {
    public:
        // On the taker's thread, under its list's lock: the state of the moment the object's
        // queue waits at taken now, when the object asked for it (nothing otherwise).
        virtual void TakeAskedState() noexcept = 0;

    protected:
        ~Client() = default;
    };

    // From its creation until Remove; any thread but the audio thread.
    static void Add(Client* client);
    // Waits for a take of the client's state under way; the last client stops and joins the
    // thread. Any thread but the audio thread and the taker's.
    static void Remove(Client* client);
    // Starts the thread unless it runs; false when it cannot be started (the main thread then
    // takes the states, as it would without it). Any thread but the audio thread.
    static bool Start();
    // Wakes the thread, which then asks every client (the audio thread: no lock, no allocation);
    // false when no thread runs.
    static bool Wake() noexcept;
};

} // namespace maxmsp
