// The table the record walks keep per stored bytes of a field (classes by
// their key bytes, answers by species bytes, the values a range has taken):
// keys of up to 16 bytes as two zero-padded numbers.  A key found by fewer
// bytes than it has puts two classes into one and no total shows it, so the
// keys here differ in one byte only, at every place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core/base/ShortKeyTable.h"

namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;

// Up to 16 bytes as the walks read them: low bytes first, zero-padded.
Key KeyOf(const std::vector<std::uint8_t>& bytes)
{
    std::uint8_t padded[16] = {};
    std::memcpy(padded, bytes.data(), bytes.size());
    Key key;
    std::memcpy(&key.first, padded, 8);
    std::memcpy(&key.second, padded + 8, 8);
    return key;
}

TEST(ShortKeyTable, KeysDifferingInOneByteAnywhereAreKeptApart)
{
    // For each length of 1 to 16 bytes, the key of zeros and the keys that
    // differ from it in one byte only: the first, the eighth, the ninth
    // and the last byte included.  The key of zeros is a key like any other.
    for (size_t length = 1; length <= 16; ++length) {
        TShortKeyTable<int> table;
        const std::vector<std::uint8_t> zeros(length, 0);
        EXPECT_TRUE(table.Insert(KeyOf(zeros).first, KeyOf(zeros).second, -1).second);
        for (size_t at = 0; at < length; ++at) {
            std::vector<std::uint8_t> bytes = zeros;
            bytes[at] = 0x41;
            const Key key = KeyOf(bytes);
            const auto [value, isNew] = table.Insert(key.first, key.second, static_cast<int>(at));
            EXPECT_TRUE(isNew) << length << " bytes, byte " << at + 1;
            EXPECT_EQ(*value, static_cast<int>(at));
        }
        ASSERT_EQ(table.Size(), length + 1);
        ASSERT_NE(table.Find(0, 0), nullptr);
        EXPECT_EQ(*table.Find(0, 0), -1);
        for (size_t at = 0; at < length; ++at) {
            std::vector<std::uint8_t> bytes = zeros;
            bytes[at] = 0x41;
            const Key key = KeyOf(bytes);
            ASSERT_NE(table.Find(key.first, key.second), nullptr) << length << " bytes, byte " << at + 1;
            EXPECT_EQ(*table.Find(key.first, key.second), static_cast<int>(at));
        }
    }
}

TEST(ShortKeyTable, KeysSharingAPlaceAreFoundPastEachOtherAndKeepTheirFirstValue)
{
    // Keys whose searches start at the same place of the first 64: each is
    // found past the ones put in before it, and a second Insert of a key
    // keeps the value it was first given.
    const size_t mask = TShortKeyTable<int>::kFirstPlaces - 1;
    std::vector<Key> sharing;
    for (std::uint64_t a = 1; sharing.size() < 5; ++a) {
        if ((TShortKeyTable<int>::Place(a, 7) & mask) == (TShortKeyTable<int>::Place(1, 7) & mask))
            sharing.emplace_back(a, 7);
    }
    TShortKeyTable<int> table;
    for (size_t k = 0; k < sharing.size(); ++k)
        EXPECT_TRUE(table.Insert(sharing[k].first, sharing[k].second, static_cast<int>(k)).second);
    for (size_t k = 0; k < sharing.size(); ++k) {
        const auto [value, isNew] = table.Insert(sharing[k].first, sharing[k].second, 99);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(*value, static_cast<int>(k));
    }
    // The same first number with another second one is another key.
    EXPECT_EQ(table.Find(sharing[0].first, 8), nullptr);
    EXPECT_EQ(table.Size(), sharing.size());
}

TEST(ShortKeyTable, GrowsKeepingEveryKeyAsAPlainMapKeepsIt)
{
    // Seeded keys of a few hundred to many thousand values, many repeated,
    // half of them differing only in their second number, held against
    // std::map through each growth and visited as it keeps them; Clear
    // forgets them all, and so does Forget, the table then taking them as
    // new again.
    for (const unsigned seed : {1U, 2U, 3U}) {
        std::mt19937_64 random(seed);
        const std::uint64_t values = 300ULL << (3 * seed);
        std::map<Key, int> plain;
        TShortKeyTable<int> table;
        for (int step = 0; step < 20000; ++step) {
            const std::uint64_t v = random() % values;
            const Key key = v % 2 ? Key{42, v} : Key{v, 0};
            const auto [value, isNew] = table.Insert(key.first, key.second, step);
            const auto [it, plainNew] = plain.try_emplace(key, step);
            ASSERT_EQ(isNew, plainNew) << "seed " << seed << ", step " << step;
            ASSERT_EQ(*value, it->second);
        }
        ASSERT_EQ(table.Size(), plain.size());
        for (const auto& [key, value] : plain) {
            const int* found = table.Find(key.first, key.second);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, value);
        }
        EXPECT_EQ(table.Find(42, values + 1), nullptr);
        std::map<Key, int> visited;
        table.ForEach([&](std::uint64_t a, std::uint64_t b, int value) { visited[{a, b}] = value; });
        EXPECT_EQ(visited, plain);
        TShortKeyTable<int> forgotten = table;
        forgotten.Forget();
        EXPECT_EQ(forgotten.Size(), 0U);
        forgotten.ForEach([](std::uint64_t, std::uint64_t, int) { ADD_FAILURE() << "a forgotten key was visited"; });
        for (const auto& [key, value] : plain) {
            ASSERT_EQ(forgotten.Find(key.first, key.second), nullptr);
            ASSERT_TRUE(forgotten.Insert(key.first, key.second, -value).second);
        }
        EXPECT_EQ(forgotten.Size(), plain.size());
        EXPECT_EQ(*forgotten.Find(plain.begin()->first.first, plain.begin()->first.second), -plain.begin()->second);
        table.Clear();
        EXPECT_EQ(table.Size(), 0U);
        EXPECT_EQ(table.Find(plain.begin()->first.first, plain.begin()->first.second), nullptr);
    }
}

}  // namespace
