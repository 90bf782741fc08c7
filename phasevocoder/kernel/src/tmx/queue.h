#pragma once
// TMXQueue: the kernel's first-in, first-out container for things produced and consumed at the
// audio rate. Consumed nodes are not freed: they move, with the object they hold, to a list of
// spares and are handed out again, so steady-state operation allocates nothing. A producer may
// take the first spare's object (lockFirstSpare), refill it in place and push that same object.
//
// No operation locks: each queue has one producer and one consumer, and an owner whose producer
// and consumer run in different threads keeps their calls apart.

#include <cstdint>
#include <list>
#include <stdexcept>
#include <type_traits>

namespace tmx_2_99_122 {

// Destruction policy: deletes pointed-to objects, does nothing for values.
template <class T>
struct PDestruct {
    static void destroy(T&) {}
};
template <class T>
struct PDestruct<T*> {
    static void destroy(T*& p) {
        delete p;
        p = nullptr;
    }
};

template <class T, class Policy = PDestruct<T>>
class TMXQueue {
    static constexpr bool kPointer = std::is_pointer_v<T>;

public:
    using List = std::list<T>;
    using iterator = typename List::iterator;

    TMXQueue() = default;
    explicit TMXQueue(bool owningElements) : owning(owningElements) {}
    TMXQueue(const TMXQueue&) = delete;
    TMXQueue& operator=(const TMXQueue&) = delete;
    ~TMXQueue() { reinit(); }

    void push_back(const T& p) { link(used.end(), p, kPointer ? "TMXQueue<T*>::push_back: TMXQueue is locked\n" : "TMXQueue<>::push_back: Queue is locked\n"); }
    void insert(iterator position, const T& p) {
        link(position, p, kPointer ? "TMXQueue<T*>::insert: TMXQueue is locked\n" : "TMXQueue<>::insert: TMXQueue is locked\n");
    }

    // Deletes every element (when owning) and frees every node.
    void reinit() {
        dropAll(spare);
        dropAll(used);
        numUsed = numSpare = 0;
        locked = false;
    }

    // The first spare's element for refilling in place, or null (locked stays clear) when there is
    // no spare.
    T* lockFirstSpare() {
        if (spare.empty()) return nullptr;
        locked = true;
        return &spare.front();
    }
    // Moves the oldest used node, element included, to the end of the spares.
    void recycleFront() {
        if (used.empty()) return;
        spare.splice(spare.end(), used, used.begin());
        --numUsed;
        ++numSpare;
    }
    // The oldest element; its node goes to the spares holding a null (value-initialised) element.
    T takeFront() {
        T element = used.front();
        used.front() = T();
        recycleFront();
        return element;
    }

    // Moves every used node to the end of the spares (their elements are kept).
    void recycleAll() {
        numSpare += numUsed;
        numUsed = 0;
        spare.splice(spare.end(), used);
    }
    // Adds one spare node holding the given element (owned like any other when owning).
    void addSpare(const T& element) {
        spare.push_back(element);
        ++numSpare;
    }
    // Makes n more spare nodes (holding value-initialised elements) ahead of use.
    void reserveSpare(int n) {
        for (int i = 0; i < n; ++i) {
            spare.emplace_back();
            ++numSpare;
        }
    }

    // Calls f on the element of every spare node, oldest spare first.
    template <class F>
    void forEachSpare(F&& f) {
        for (T& element : spare) f(element);
    }

    bool empty() const { return used.empty(); }
    T& front() { return used.front(); }
    T& back() { return used.back(); }
    const T& front() const { return used.front(); }
    const T& back() const { return used.back(); }
    typename List::const_iterator begin() const { return used.begin(); }
    typename List::const_iterator end() const { return used.end(); }
    iterator begin() { return used.begin(); }
    iterator end() { return used.end(); }
    std::int64_t size() const { return numUsed; }
    std::int64_t spareCount() const { return numSpare; }
    bool isLocked() const { return locked; }
    bool isOwning() const { return owning; }
    void setOwning(bool value) { owning = value; }

private:
    void link(iterator position, const T& p, const char* lockText) {
        if (spare.empty()) {
            used.insert(position, p);  // the only allocation: a new node
            ++numUsed;
            return;
        }
        T& held = spare.front();
        if (locked) {
            const bool same = kPointer ? (held == p) : (&held == &p);
            if (!same) throw std::logic_error(lockText);
        }
        const bool wasLocked = locked;
        used.splice(position, spare, spare.begin());
        ++numUsed;
        --numSpare;
        if (wasLocked) {
            locked = false;  // refilled in place
            return;
        }
        if constexpr (kPointer) {
            if (owning && held && held != p) Policy::destroy(held);
        }
        held = p;
    }

    void dropAll(List& list) {
        if constexpr (kPointer) {
            if (owning)
                for (T& element : list)
                    if (element) Policy::destroy(element);
        }
        list.clear();
    }

    List used;
    List spare;
    bool locked = false;
    bool owning = true;
    std::int64_t numUsed = 0;
    std::int64_t numSpare = 0;
};

}  // namespace tmx_2_99_122
