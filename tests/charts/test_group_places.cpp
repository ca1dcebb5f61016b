// Where the summary table's groups keep their cells, held to a plain list
// of the groups' slots: groups put in anywhere, exchanged as a sort
// exchanges them (also back into key order), moved to the end and put in
// a new order, seeded.

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/table/GroupPlaces.h"

namespace {

// Every group's slot, the group at every slot and whether they lie in key
// order, as the plain list gives them.
void ExpectPlaces(const MxGroupPlaces& places, const std::vector<int>& held)
{
    ASSERT_EQ(places.Count(), static_cast<int>(held.size()));
    bool inOrder = true;
    for (size_t i = 0; i < held.size(); ++i) {
        const int index = static_cast<int>(i);
        ASSERT_EQ(places.Slot(index).At(), held[i]) << "group " << i;
        ASSERT_EQ(places.IndexOf(MxCellSlot(held[i])), index) << "slot " << held[i];
        inOrder = inOrder && held[i] == index + 1;
    }
    EXPECT_EQ(places.Slot(-1).At(), 0);
    EXPECT_EQ(places.IndexOf(MxCellSlot(0)), -1);
    ASSERT_EQ(places.InKeyOrder(), inOrder);
}

TEST(GroupPlaces, FollowThePlainListOfSlotsThroughPutsExchangesAndMoves)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        MxGroupPlaces places;
        std::vector<int> held;
        bool backInOrder = false;
        for (int step = 0; step < 300; ++step) {
            const int n = static_cast<int>(held.size());
            const int what = n < 2 ? 0 : draw(10);
            if (what == 0 || what == 1) {
                // Mostly after the others, as groups met in key order go.
                const int at = draw(3) == 0 ? draw(n + 1) : n;
                places.Insert(at);
                held.insert(held.begin() + at, n + 1);
            } else if (what <= 6) {
                const int a = draw(n), b = draw(4) == 0 ? a : draw(n);
                places.Exchange(a, b);
                std::swap(held[static_cast<size_t>(a)], held[static_cast<size_t>(b)]);
            } else if (what == 7) {
                const int from = draw(n);
                places.MoveToEnd(from);
                std::rotate(held.begin() + from, held.begin() + from + 1, held.end());
            } else if (what == 8) {
                std::vector<int> order(static_cast<size_t>(n));
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), random);
                places.Reorder(order);
                std::vector<int> placed;
                for (const int i : order)
                    placed.push_back(held[static_cast<size_t>(i)]);
                held.swap(placed);
            } else {
                // Back into key order, one exchange at a time, as a sort
                // of groups whose cells lie in order ends.
                for (int i = 0; i < n; ++i) {
                    const auto home = std::find(held.begin(), held.end(), i + 1) - held.begin();
                    places.Exchange(i, static_cast<int>(home));
                    std::swap(held[static_cast<size_t>(i)], held[static_cast<size_t>(home)]);
                    ExpectPlaces(places, held);
                }
                backInOrder = true;
            }
            ExpectPlaces(places, held);
            if (HasFatalFailure())
                return;
        }
        EXPECT_TRUE(backInOrder) << "the steps brought the groups back into key order";
        places.Clear();
        held.clear();
        ExpectPlaces(places, held);
    }
}

}  // namespace
