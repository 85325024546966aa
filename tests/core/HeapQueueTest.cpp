#include "core/HeapQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace qw {
namespace {

struct Item {
    float key = 0;
    int id = 0;
    int CompareTo(const Item& other) const {
        return key < other.key ? -1 : key > other.key ? 1 : 0;
    }
    bool operator==(const Item& other) const { return id == other.id; }
};

// An independent model of the queue's sift procedure over parallel arrays of keys and ids, kept
// as close to the plain description as possible: pushing climbs past strictly greater parents
// only; popping moves the last entry to the root, sends the hole down along the smaller child
// (the right one on ties) to a leaf, and lets the entry climb back, no higher than the root.
class ReferenceHeap {
  public:
    void Push(float key, int id) {
        keys_.push_back(key);
        ids_.push_back(id);
        Climb(0, keys_.size() - 1);
    }
    int Pop() {
        const int last = ids_.back();
        const float lastKey = keys_.back();
        keys_.pop_back();
        ids_.pop_back();
        if (keys_.empty()) return last;
        const int top = ids_[0];
        keys_[0] = lastKey;
        ids_[0] = last;
        Descend();
        return top;
    }
    bool Empty() const { return keys_.empty(); }

  private:
    void Climb(std::size_t floor, std::size_t at) {
        const float key = keys_[at];
        const int id = ids_[at];
        while (at > floor) {
            const std::size_t up = (at - 1) / 2;
            if (!(keys_[up] > key)) break;
            keys_[at] = keys_[up];
            ids_[at] = ids_[up];
            at = up;
        }
        keys_[at] = key;
        ids_[at] = id;
    }
    void Descend() {
        const float key = keys_[0];
        const int id = ids_[0];
        std::size_t hole = 0;
        for (std::size_t child = 1; child < keys_.size(); child = 2 * child + 1) {
            const std::size_t right = child + 1;
            if (right < keys_.size() && !(keys_[right] > keys_[child])) child = right;
            keys_[hole] = keys_[child];
            ids_[hole] = ids_[child];
            hole = child;
        }
        keys_[hole] = key;
        ids_[hole] = id;
        Climb(0, hole);
    }
    std::vector<float> keys_;
    std::vector<int> ids_;
};

// Keys from a handful of values, so that most entries tie with others.
float TiedKey(std::mt19937& random) {
    return static_cast<float>(std::uniform_int_distribution<int>(0, 6)(random)) * 0.5f;
}

TEST(HeapQueueTest, EqualKeysLeaveInTheOrderOfTheSiftProcedure) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 random(seed);
        HeapQueue<Item> queue;
        ReferenceHeap reference;
        std::vector<int> popped, expected;
        int nextId = 0;
        for (int step = 0; step < 20000; ++step) {
            // Mostly pushes at first, then a mix, so the heap holds up to a few thousand entries.
            const bool push = queue.IsEmpty() || std::uniform_int_distribution<int>(0, 9)(random) <
                                                     (step < 10000 ? 7 : 4);
            if (push) {
                const Item item{TiedKey(random), nextId++};
                queue.Push(item);
                reference.Push(item.key, item.id);
            } else {
                popped.push_back(queue.Pop().id);
                expected.push_back(reference.Pop());
            }
        }
        while (!queue.IsEmpty()) popped.push_back(queue.Pop().id);
        while (!reference.Empty()) expected.push_back(reference.Pop());
        ASSERT_EQ(popped, expected) << "seed " << seed;
    }
}

TEST(HeapQueueTest, PopsInKeyOrderAndPeekShowsTheNext) {
    std::mt19937 random(7);
    HeapQueue<Item> queue;
    for (int id = 0; id < 1000; ++id)
        queue.Push({std::uniform_real_distribution<float>(0, 100)(random), id});
    EXPECT_EQ(queue.Count(), 1000);
    float previous = -1;
    while (!queue.IsEmpty()) {
        const float next = queue.Peek().key;
        EXPECT_EQ(queue.First().key, next);
        const Item item = queue.Pop();
        EXPECT_EQ(item.key, next);
        EXPECT_GE(item.key, previous);
        previous = item.key;
    }
}

TEST(HeapQueueTest, RemoveKeepsTheOthersInOrder) {
    std::mt19937 random(11);
    HeapQueue<Item> queue;
    std::vector<Item> kept;
    for (int id = 0; id < 2000; ++id) {
        const Item item{TiedKey(random) * 3 + static_cast<float>(id % 5), id};
        queue.Push(item);
        kept.push_back(item);
    }
    std::shuffle(kept.begin(), kept.end(), random);
    for (int i = 0; i < 700; ++i) {
        const Item gone = kept.back();
        kept.pop_back();
        queue.Remove(gone);
        EXPECT_FALSE(queue.Contains(gone));
    }
    queue.Remove(Item{0, -1});  // not present: nothing changes
    ASSERT_EQ(queue.Count(), static_cast<int>(kept.size()));

    std::vector<Item> drained;
    while (!queue.IsEmpty()) drained.push_back(queue.Pop());
    EXPECT_TRUE(std::is_sorted(drained.begin(), drained.end(),
                               [](const Item& a, const Item& b) { return a.key < b.key; }));
    auto byId = [](const Item& a, const Item& b) { return a.id < b.id; };
    std::sort(drained.begin(), drained.end(), byId);
    std::sort(kept.begin(), kept.end(), byId);
    EXPECT_EQ(drained, kept);
}

}  // namespace
}  // namespace qw
