#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace qw {

// A min-heap in one growable array: the children of position i are 2i + 1 and 2i + 2, and no
// entry compares greater than either child. Entries with equal keys leave in the order the sift
// steps below give, which is part of the contract: callers rely on it being reproducible.
// T has `int CompareTo(const T&) const`, or is a pointer to such a type (then equality of
// entries is identity).
template <class T>
class HeapQueue {
  public:
    int Count() const noexcept { return static_cast<int>(items.size()); }
    bool IsEmpty() const noexcept { return items.empty(); }
    // The smallest entry; the queue must not be empty.
    const T& First() const { return items.front(); }
    const T& Peek() const { return items.front(); }

    void Push(T item) {
        items.push_back(std::move(item));
        SiftDown(0, Count() - 1);
    }

    // Removes and returns the smallest entry; the queue must not be empty.
    T Pop() {
        T last = std::move(items.back());
        items.pop_back();
        if (items.empty()) return last;
        T first = std::move(items.front());
        items.front() = std::move(last);
        SiftUp();
        return first;
    }

    void Clear() noexcept { items.clear(); }

    // Linear search; pointer entries compare by identity.
    bool Contains(const T& item) const {
        for (const T& entry : items)
            if (entry == item) return true;
        return false;
    }

    // Removes the first entry equal to `item`, if any.
    void Remove(const T& item) {
        std::size_t index = 0;
        while (index < items.size() && !(items[index] == item)) ++index;
        if (index == items.size()) return;
        T last = std::move(items.back());
        items.pop_back();
        if (index == items.size()) return;
        items[index] = std::move(last);
        // The moved entry may belong below its new place or above it; one of these moves it.
        SiftUp(static_cast<int>(index));
        SiftDown(0, static_cast<int>(index));
    }

    // Room for `capacity` entries, so that pushes up to that count allocate nothing.
    void Reserve(std::size_t capacity) { items.reserve(capacity); }
    std::size_t Capacity() const noexcept { return items.capacity(); }

    // Read-only view in heap order, for diagnostics and teardown.
    const std::vector<T>& Entries() const noexcept { return items; }

  private:
    static int Compare(const T& a, const T& b) {
        if constexpr (std::is_pointer_v<T>)
            return a->CompareTo(*b);
        else
            return a.CompareTo(b);
    }

    // Moves the entry at `pos` towards the root, never above `startpos`; an entry never passes a
    // parent with an equal key.
    void SiftDown(int startpos, int pos) {
        T x = std::move(items[pos]);
        while (pos > startpos) {
            const int p = (pos - 1) / 2;
            if (Compare(items[p], x) <= 0) break;
            items[pos] = std::move(items[p]);
            pos = p;
        }
        items[pos] = std::move(x);
    }

    // Moves the entry at the root towards the leaves: the hole walks down along the smaller
    // child (the right one on equal keys) to a leaf, then the entry climbs back to its place.
    void SiftUp() { SiftUp(0); }

    // The same walk started at `start` instead of the root, which Remove needs.
    void SiftUp(int start) {
        const int n = Count();
        T x = std::move(items[start]);
        int position = start;
        int c = 2 * start + 1;
        while (c < n) {
            if (c + 1 < n && Compare(items[c + 1], items[c]) <= 0) ++c;
            items[position] = std::move(items[c]);
            position = c;
            c = 2 * c + 1;
        }
        items[position] = std::move(x);
        SiftDown(start, position);
    }

    std::vector<T> items;
};

}  // namespace qw
