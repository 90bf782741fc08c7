#include "MaxWrapperStateTaker.h"

#include <pthread.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace maxmsp
{

namespace
{

class Taker
{
public:
    Taker() { sem_init(&wakeUp, 0, 0); }

    void add(StateTaker::Client* client)
    {
        std::lock_guard<std::mutex> const guard(clientsLock);
        if (std::find(clients.begin(), clients.end(), client) == clients.end())
            clients.push_back(client);
    }

    void remove(StateTaker::Client* client)
    {
        std::lock_guard<std::mutex> const life(lifeLock);
        bool last = false;
        {
            // A take under way for this client ends first: the thread holds this lock meanwhile.
            std::lock_guard<std::mutex> const guard(clientsLock);
            clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
            last = clients.empty();
        }
        if (!last || !thread.joinable())
            return;
        running.store(false, std::memory_order_release);
        stopping.store(true, std::memory_order_release);
        sem_post(&wakeUp);
        thread.join();
        stopping.store(false, std::memory_order_release);
    }

    bool start()
    {
        std::lock_guard<std::mutex> const life(lifeLock);
        if (thread.joinable())
            return true;
        try
        {
            thread = std::thread([this] { run(); });
        }
        catch (std::system_error const&)
        {
            return false;
        }
        // Named for the host's thread lists (at most 15 characters), here rather than by the
        // thread itself, so that it bears its name from the moment start() returns.
        pthread_setname_np(thread.native_handle(), "state moments");
        running.store(true, std::memory_order_release);
        return true;
    }

    bool wake() noexcept
    {
        if (!running.load(std::memory_order_acquire))
            return false;
        // One post until the thread has looked: a burst of moments wakes it once.
        if (!woken.exchange(true, std::memory_order_acq_rel))
            sem_post(&wakeUp);
        return true;
    }

private:
    void run()
    {
        for (;;)
        {
            while (sem_wait(&wakeUp) != 0 && errno == EINTR)
            {
            }
            if (stopping.load(std::memory_order_acquire))
                return;
            // Before the clients are asked: a moment reached from now on posts again.
            woken.exchange(false, std::memory_order_acq_rel);
            std::lock_guard<std::mutex> const guard(clientsLock);
            for (StateTaker::Client* client : clients)
                client->TakeAskedState();
        }
    }

    std::mutex lifeLock;    // starting and joining the thread
    std::mutex clientsLock; // the clients, held while their states are taken
    std::vector<StateTaker::Client*> clients;
    std::thread thread;
    sem_t wakeUp;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> woken{false};
};

// Made at the first object and never destroyed: the thread is joined with the last client, and
// nothing is left to end at the process's exit.
Taker& TheTaker()
{
    static Taker* const taker = new Taker;
    return *taker;
}

} // namespace

void StateTaker::Add(Client* client) { TheTaker().add(client); }

void StateTaker::Remove(Client* client) { TheTaker().remove(client); }

bool StateTaker::Start() { return TheTaker().start(); }

bool StateTaker::Wake() noexcept { return TheTaker().wake(); }

} // namespace maxmsp
