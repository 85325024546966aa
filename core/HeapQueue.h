#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace qw {

// The queue's order by `int CompareTo(const T&) const` of T, or of what T points to.
template <class T>
struct CompareToOrder {
    static int Compare(const T& a, const T& b) {
        if constexpr (std::is_pointer_v<T>)
            return a->CompareTo(*b);
        else
            return a.CompareTo(b);
    }
    // Whether `a` may stay before `b`: Compare(a, b) is at most 0.
    static bool NotAfter(const T& a, const T& b) { return Compare(a, b) <= 0; }
};

// A min-heap in one growable array: the children of position i are 2i + 1 and 2i + 2, and no
// entry compares greater than either child. Entries with equal keys leave in the order the sift
// steps below give, which is part of the contract: callers rely on it being reproducible.
// T has `int CompareTo(const T&) const`, or is a pointer to such a type (then equality of
// entries is identity). `Order::NotAfter(a, b)` must say exactly whether a.CompareTo(b) <= 0; an
// order of its own can answer that without a virtual call where it knows the answer.
template <class T, class Order = CompareToOrder<T>>
class HeapQueue {
  public:
    int Count() const noexcept { return static_cast<int>(items.size()); }
    bool IsEmpty() const noexcept { return items.empty(); }
    // The smallest entry; the queue must not be empty.
    const T& First() const { return items.front(); }
    const T& Peek() const { return items.front(); }

    void Push(T item) {
        items.push_back(std::move(item));
        SiftDown(0, items.size() - 1);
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
        SiftUp(index);
        SiftDown(0, index);
    }

    // Room for `capacity` entries, so that pushes up to that count allocate nothing.
    void Reserve(std::size_t capacity) { items.reserve(capacity); }
    std::size_t Capacity() const noexcept { return items.capacity(); }

    // Read-only view in heap order, for diagnostics and teardown.
    const std::vector<T>& Entries() const noexcept { return items; }

  private:
    // Moves the entry at `pos` towards the root, never above `startpos`; an entry never passes a
    // parent with an equal key.
    void SiftDown(std::size_t startpos, std::size_t pos) {
        Climb(startpos, pos, std::move(items[pos]));
    }

    // Puts `x` at `pos` or above it, no higher than `startpos`, moving greater parents down.
    void Climb(std::size_t startpos, std::size_t pos, T x) {
        T* const a = items.data();
        while (pos > startpos) {
            const std::size_t p = (pos - 1) / 2;
            if (Order::NotAfter(a[p], x)) break;
            a[pos] = std::move(a[p]);
            pos = p;
        }
        a[pos] = std::move(x);
    }

    // Moves the entry at the root towards the leaves: the hole walks down along the smaller
    // child (the right one on equal keys) to a leaf, then the entry climbs back to its place.
    void SiftUp() { SiftUp(0); }

    // The same walk started at `start` instead of the root, which Remove needs.
    void SiftUp(std::size_t start) {
        const std::size_t n = items.size();
        T* const a = items.data();
        T x = std::move(a[start]);
        std::size_t position = start;
        std::size_t c = 2 * start + 1;
        // Both children there: the smaller one moves up, the right one on equal keys.
        while (c + 1 < n) {
            if (Order::NotAfter(a[c + 1], a[c])) ++c;
            a[position] = std::move(a[c]);
            position = c;
            c = 2 * c + 1;
        }
        // A last left child without a right one, at the very end of the array.
        if (c < n) {
            a[position] = std::move(a[c]);
            position = c;
        }
        // The entry climbs back from that leaf, as SiftDown(start, position) would move it.
        Climb(start, position, std::move(x));
    }

    std::vector<T> items;
};

}  // namespace qw
