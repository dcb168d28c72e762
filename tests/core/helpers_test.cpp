/*
 * Checks the random, list, enum, grid, Int2 and vector helpers by comparing exact results.
 * Randomness is made predictable with ScriptedRandomScope: a test fills its ints or units, calls
 * the helper, and the helper consumes those values in order. Where a helper should draw nothing,
 * or should reject its input, the test looks at the draw count, the exception type or the text in
 * the harness log.
 */
#include <gtest/gtest.h>

#include <list>

#include "core/extensions.h"
#include "core/int2.h"
#include "core/vector_extensions.h"
#include "platform/random/random.h"
#include "platform/testing/harness.h"

using namespace Nimbrel::Common;
using namespace Nimbrel::Common::Extensions;
using platform::ScriptedRandomScope;

namespace {
struct Item : IWeighted {
    std::string name;
    int w;
    Item(std::string n, int weight) : name(std::move(n)), w(weight) {}
    int Weight() const override { return w; }
};
enum class Colour { Red, Green, Blue };
}  // namespace
PLATFORM_ENUM(Colour, "Tests.Colour", {Colour::Red, "Red"}, {Colour::Green, "Green"},
              {Colour::Blue, "Blue"})

TEST(WeightExtensionTest, DrawsMapOntoTheRunningSum) {
    // The weights add up to 4, so draws 0 to 3 cover the whole range. The running sums are 1, 1
    // and 4: draw 0 lands on "a", draws 1, 2 and 3 land on "c", and the zero weight of "b" leaves
    // it no draw at all.
    std::vector<Item> items{{"a", 1}, {"b", 0}, {"c", 3}};
    struct Case {
        std::uint32_t draw;
        const char* expected;
    };
    for (Case c : {Case{0, "a"}, Case{1, "c"}, Case{2, "c"}, Case{3, "c"}}) {
        ScriptedRandomScope r;
        r->ints = {c.draw};
        EXPECT_EQ(WeightExtension::GetRandomWeight(items).name, c.expected) << "draw " << c.draw;
    }
    // A list of shared pointers is accepted as well as a list of values. With a single weight of
    // 5, the draws 0 to 4 must all end on the same item.
    std::vector<std::shared_ptr<Item>> single{std::make_shared<Item>("only", 5)};
    for (std::uint32_t d = 0; d < 5; ++d) {
        ScriptedRandomScope r;
        r->ints = {d};
        EXPECT_EQ(WeightExtension::GetRandomWeight(single)->name, "only");
    }
}

TEST(WeightExtensionTest, NothingToChooseFromIsAnArgumentError) {
    std::vector<Item> none;
    // A total weight of zero leaves no valid draw, so it is refused in the same way as an empty
    // list.
    std::vector<Item> zeros{{"a", 0}, {"b", 0}};
    EXPECT_THROW(WeightExtension::GetRandomWeight(none), std::invalid_argument);
    EXPECT_THROW(WeightExtension::GetRandomWeight(zeros), std::invalid_argument);
}

TEST(RandomHelpersTest, RangesAndClamps) {
    {
        ScriptedRandomScope r;
        r->ints = {0, 3};
        EXPECT_EQ(IntExtension::RandomInRange(0), 0);
        EXPECT_EQ(IntExtension::RandomInRange(3), 3);  // the draw is below max + 1
        // The chance is limited to 0..1 and the comparison includes equality: -1 becomes 0 and
        // still accepts a draw of 0, while 0.5 is above 0.25 and answers false.
        r->units = {1.0, 0.0, 0.5};
        EXPECT_TRUE(BoolExtension::RandomBool(1.5f));
        EXPECT_TRUE(BoolExtension::RandomBool(-1.0f));  // only an exact 0 draw
        EXPECT_FALSE(BoolExtension::RandomBool(0.25f));
    }
    {
        ScriptedRandomScope r;
        std::vector<int> empty, one{7};
        IListExtension::Shuffle(empty);
        IListExtension::Shuffle(one);
        EXPECT_EQ(one, std::vector<int>{7});
        // Lists of zero or one element must not use up a draw, otherwise later scripted values
        // would shift.
        EXPECT_EQ(r->intDraws, 0);
        std::vector<int> three{1, 2, 3};
        r->ints = {2, 0};  // i=0 swaps with 2, i=1 stays
        IListExtension::Shuffle(three);
        // The second draw is 0 and index 1 stays where it is, so a draw counts from the current
        // index and not from the start of the list.
        EXPECT_EQ(three, (std::vector<int>{3, 2, 1}));
    }
}

TEST(ListHelpersTest, EmptyListsAreClearErrorsOrWarnings) {
    platform::testing::Harness h;
    std::vector<int> empty;
    EXPECT_THROW(IListExtension::GetFirst(empty), std::out_of_range);
    EXPECT_THROW(IListExtension::GetLast(empty), std::out_of_range);
    EXPECT_THROW(IListExtension::RandomElement(empty), std::out_of_range);
    // Unlike RandomElement, this call does not throw on an empty list: it logs a message and
    // answers the default value, 0 for int.
    EXPECT_EQ(IListExtension::GetRandomAndRemove(empty), 0);
    EXPECT_TRUE(h.log().Contains("Trying to get random from empty collection!"));
    h.log().Clear();
    EXPECT_THROW(IEnumerableExtension::GetRandomElement(empty), std::out_of_range);
    EXPECT_TRUE(h.log().Contains("Couldn't get random element. Source IEnumerable is empty."));
    // One zero dimension is enough to make the array empty, even though the other one is 3.
    Array2D<int> none(0, 3);
    EXPECT_THROW(TwoDimensionalArrayExtension::GetRandomElement(none), std::out_of_range);
    EXPECT_TRUE(h.log().Contains("Couldn't get random element. Source array is empty."));
}

TEST(ListHelpersTest, IterationAndRemoval) {
    std::vector<char> abc{'a', 'b', 'c'};
    std::vector<std::string> pairs;
    ReactiveCollectionExtensions::ForEachPair(abc, [&](char a, char b) {
        pairs.push_back({a, b});
    });
    EXPECT_EQ(pairs, (std::vector<std::string>{"ab", "ac", "bc"}));

    // For re-reads the count: an action that appends is visited too.
    std::vector<int> grow{1};
    IListExtension::For(grow, [&](int v, int i) {
        // The limit on i ends the growth: index 0 appends 2, index 1 appends 3, and index 2 is
        // visited without appending. Without it the loop would keep feeding itself.
        if (i < 2) grow.push_back(v + 1);
    });
    EXPECT_EQ(grow, (std::vector<int>{1, 2, 3}));

    // An empty list of wanted items gives opposite answers: "all" holds because nothing is
    // lacking, "any" fails because nothing can match.
    EXPECT_TRUE(IEnumerableExtension::ContainsAllItems(abc, std::vector<char>{}));
    EXPECT_FALSE(IEnumerableExtension::ContainsAnyItems(abc, std::vector<char>{}));
    EXPECT_TRUE(IEnumerableExtension::ContainsAllItems(abc, std::vector<char>{'c', 'a'}));
    EXPECT_FALSE(IEnumerableExtension::ContainsAllItems(abc, std::vector<char>{'c', 'z'}));

    ScriptedRandomScope r;
    std::list<int> dup{5, 6, 5};
    r->ints = {2};  // the last 5 is drawn; the first 5 is the node removed
    EXPECT_EQ(ILinkedListExtension::GetRandomAndRemove(dup), 5);
    EXPECT_EQ(dup, (std::list<int>{6, 5}));

    r->ints = {1, 2};
    EXPECT_EQ(EnumExtension::RandomFrom<Colour>(), Colour::Green);
    EXPECT_EQ(EnumExtension::EntriesCount<Colour>(), 3);
    r->ints = {1};
    // Leaving Green out gives the candidates Red and Blue, so index 1 is now Blue.
    EXPECT_EQ(EnumExtension::RandomFromWithExclude(Colour::Green), Colour::Blue);
    Array2D<int> grid(2, 3);
    grid(1, 2) = 9;
    // The first draw picks the row and the second the column. Only cell (1, 2) was set to 9, so
    // swapped draws could not give this answer.
    r->ints = {1, 2};
    EXPECT_EQ(TwoDimensionalArrayExtension::GetRandomElement(grid), 9);
    EXPECT_EQ(TwoDimensionalArrayExtension::GetSize(grid), Int2(2, 3));
}

TEST(Int2Test, ArithmeticBoundsAndText) {
    // Both components have to fit: 3 is below 5, but 4 is not below 2. Negative components are
    // outside as well.
    EXPECT_FALSE(Int2(3, 4).CheckIfInBounds(Int2(5, 2)));
    EXPECT_TRUE(Int2(3, 1).CheckIfInBounds(Int2(5, 2)));
    EXPECT_FALSE(Int2(-1, 0).CheckIfInBounds(Int2(5, 2)));
    EXPECT_TRUE(Int2(1, 2).CheckIfInBounds(Array2D<int>(2, 3)));
    // Integer division cuts towards zero, so -7 / 2 is -3 and not -4.
    EXPECT_EQ(Int2(7, -7) / Int2(2, 2), Int2(3, -3));
    glm::vec2 v = Int2(2, 3) * glm::vec2(0.5f, 10.0f);
    EXPECT_EQ(v, glm::vec2(1.0f, 30.0f));
    EXPECT_EQ(Int2(2, -1).ToStringRaw(), "(2:-1)");
    EXPECT_EQ(Int2(2, -1).ToString(),
              "(<color=red><b>2</b></color>:<color=#00db03><b>-1</b></color>)");
    // Step by step: (-1, 2) + (3, 3) is (2, 5), and taking away up, which is (0, 1), leaves (2,
    // 4).
    EXPECT_EQ(-Int2(1, -2) + Int2::one * 3 - Int2::up, Int2(2, 4));
    EXPECT_EQ(Int2(-3, 4).Abs(), Int2(3, 4));
    EXPECT_EQ(Int2(-3, 4).GetAmount(), -12);
    EXPECT_EQ(static_cast<glm::vec3>(Int2(1, 2)), glm::vec3(1, 2, 0));
    // Wrapping, never undefined.
    EXPECT_EQ((Int2(INT_MAX, 0) + Int2::right).x, INT_MIN);
}

TEST(Int2Test, DivisionByZeroOrOverflowIsADomainError) {
    EXPECT_THROW(Int2(1, 1) / Int2(0, 1), std::domain_error);
    EXPECT_THROW(Int2(1, 1) / Int2(1, 0), std::domain_error);
    // The quotient would be 2147483648, one more than a 32-bit int can hold, so it is reported
    // like a zero divisor.
    EXPECT_THROW(Int2(INT_MIN, 1) / Int2(-1, 1), std::domain_error);
}

TEST(Int2Test, RandomDrawsXThenY) {
    ScriptedRandomScope r;
    r->ints = {4, 1};
    EXPECT_EQ(Int2(5, 2).GetRandom(), Int2(4, 1));
    EXPECT_EQ(Int2(0, 0).GetRandom(), Int2(0, 0));  // nothing drawn for zero components
}

TEST(VectorExtensionTest, ApproxAndPicks) {
    // A tolerance of 0 still accepts equal vectors, so the comparison includes the limit itself.
    EXPECT_TRUE(Vector2Extension::ApproxEq({1, 2}, {1, 2}, 0));
    EXPECT_FALSE(Vector2Extension::ApproxEq({1, 2}, {1, 2.0001f}, 0));
    EXPECT_TRUE(Vector3Extension::ApproxEq({1, 2, 3}, {1.05f, 2, 2.95f}, 0.1f));
    EXPECT_EQ(Vector3Extension::GetXZ({1, 2, 3}), glm::vec2(1, 3));
    EXPECT_EQ(Vector3Extension::GetX0Z({1, 2, 3}), glm::vec3(1, 0, 3));
    EXPECT_EQ(Vector3Extension::GetXY0({1, 2, 3}), glm::vec3(1, 2, 0));
    Misc::SerializableVector3 s{1, 2, 3};
    EXPECT_EQ(s.ToVector3(), glm::vec3(1, 2, 3));
}
