// The listeners of a view that every element of the scene joins (its proportions, its mouse): kept
// in the order they joined, each joining and leaving in constant time. A list that searched for
// the one leaving (or for one already there) made a scene of N elements take N times N steps to
// build and to free: about 170 000 elements are a view's largest scene. A walk over the list
// calls the members present when it began, in order, and skips one that left meanwhile (its slot
// is cleared and the list closes up once no walk runs). JUCE message thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace viewer
{

template <typename T>
class Registry
{
public:
    // False when `member` is null or present already.
    bool Add(T* member)
    {
        if (member == nullptr || !positions.emplace(member, slots.size()).second)
            return false;
        slots.push_back(member);
        return true;
    }

    // False when `member` is not present.
    bool Remove(T const* member)
    {
        auto const found = positions.find(const_cast<T*>(member));
        if (found == positions.end())
            return false;
        slots[found->second] = nullptr;
        positions.erase(found);
        closeUp();
        return true;
    }

    bool Contains(T const* member) const { return positions.count(const_cast<T*>(member)) != 0; }
    std::size_t Size() const noexcept { return positions.size(); }

    // Calls f(member) for each member present when the walk begins, in the order they joined;
    // a member that leaves during the walk is not called afterwards. f returns false to stop.
    template <typename F>
    void ForEach(F&& f)
    {
        ++walks;
        std::size_t const end = slots.size();
        try
        {
            for (std::size_t i = 0; i < end; ++i)
                if (T* const member = slots[i]; member != nullptr && !f(member))
                    break;
        }
        catch (...)
        {
            --walks;
            closeUp();
            throw;
        }
        --walks;
        closeUp();
    }

private:
    // Drops the cleared slots once they are half the list and no walk reads it.
    void closeUp()
    {
        if (walks != 0 || slots.size() < 2 * positions.size() + 16)
            return;
        std::size_t kept = 0;
        for (T* const member : slots)
            if (member != nullptr)
            {
                positions[member] = kept;
                slots[kept++] = member;
            }
        slots.resize(kept);
    }

    std::vector<T*> slots; // in the order of joining; null where one left
    std::unordered_map<T*, std::size_t> positions;
    int walks = 0;
};

} // namespace viewer
