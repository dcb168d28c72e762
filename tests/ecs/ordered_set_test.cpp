#include "ecs/ordered_set.h"

#include <gtest/gtest.h>

#include <vector>

using Zonder::Core::OrderedSet;

namespace {
int pool[64];
int* P(int i) { return &pool[i]; }
std::vector<int*> Walk(const OrderedSet<int*>& s) {
    std::vector<int*> out;
    for (int* p : s) out.push_back(p);
    return out;
}
}  // namespace

// Leaves are marks found through the index and compacted later: order, membership, a copy and a
// walk must not see the difference, whether a compaction ran or not.
TEST(OrderedSets, LeavesKeepOrderAcrossCompactionsCopiesAndWalks) {
    OrderedSet<int*> s;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(s.Insert(P(i)));
    EXPECT_FALSE(s.Insert(P(3)));
    for (int i : {1, 4, 7}) EXPECT_TRUE(s.Erase(P(i)));  // below half: marks stay
    EXPECT_FALSE(s.Erase(P(4)));
    const std::vector<int*> kept{P(0), P(2), P(3), P(5), P(6), P(8), P(9)};
    EXPECT_EQ(s.Snapshot(), kept);
    OrderedSet<int*> copy(s);
    EXPECT_EQ(Walk(copy), kept);
    EXPECT_TRUE(copy.Erase(P(9)));
    EXPECT_TRUE(s.Contains(P(9))) << "the copy has its own places";

    for (int i : {0, 2, 3}) s.Erase(P(i));  // past half: compacted, places renumbered
    EXPECT_EQ(s.Snapshot(), (std::vector<int*>{P(5), P(6), P(8), P(9)}));
    EXPECT_TRUE(s.Erase(P(8)));
    EXPECT_TRUE(s.Insert(P(4)));
    EXPECT_TRUE(s.Insert(nullptr)) << "null is a member like any other";
    EXPECT_EQ(Walk(s), (std::vector<int*>{P(5), P(6), P(9), P(4), nullptr}));
    EXPECT_EQ(s.Count(), 5u);

    // Leaving and coming back during a walk: the walk skips the left one, the return comes after.
    std::vector<int*> seen;
    for (int* p : s) {
        seen.push_back(p);
        if (p == P(5)) {
            s.Erase(P(6));
            s.Erase(P(9));
            s.Insert(P(6));
        }
    }
    EXPECT_EQ(seen, (std::vector<int*>{P(5), P(4), nullptr}));
    EXPECT_EQ(Walk(s), (std::vector<int*>{P(5), P(4), nullptr, P(6)}));
    EXPECT_TRUE(s.Erase(nullptr));
    EXPECT_FALSE(s.Contains(nullptr));
}
