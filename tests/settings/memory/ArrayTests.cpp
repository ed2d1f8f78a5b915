/*
 * Pins down when CcArray allocates and what its elements hold afterwards: the capacity reached by
 * adding and by resizing, the values that survive a move, and the values new elements start with.
 * Each test builds its own arrays, so none depends on another.
 */
#include <gtest/gtest.h>

#include "CcArray.h"

namespace {

// Defaults other than zero tell a constructed element from memory that is merely zero-filled.
struct Record {
    int number = -7;  // the initial value that new elements must carry
    wchar_t text[8] = L"new";
};

TEST(CcArray, AddAppendsCopiesAndGrowsByTheAutomaticStep) {
    CcArray<Record, Record&> array;
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetGrowBy(), 0);
    // Capacity after each Add with the automatic step: a first block of one, then Size / 8 clamped to
    // 4..1024.
    const int capacities[] = {1, 5, 5, 5, 5, 9, 9, 9, 9, 13};
    // The second Add finds the block of 1 full: 1 / 8 is 0, raised to 4, so the capacity becomes
    // 5. The sixth and tenth add 4 again.
    for (int i = 0; i < 10; ++i) {
        Record record;
        record.number = i;
        EXPECT_EQ(array.Add(record), i);
        EXPECT_EQ(array.GetCapacity(), capacities[i]) << "after adding element " << i;
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(array.GetAt(i).number, i) << "elements survive the moves of growth";
    }
}

TEST(CcArray, TheAutomaticStepIsAnEighthOfTheSizeAtMost1024) {
    struct Case {
        int size;
        int expectedCapacity;  // after one more element
    } cases[] = {{80, 90}, {8192, 9216}, {16384, 17408}};
    // 80 / 8 adds 10; 8192 / 8 is exactly 1024; 16384 / 8 would be 2048 and is held at 1024.
    for (const Case& c : cases) {
        CcArray<int, int> array;
        array.SetSize(c.size);
        EXPECT_EQ(array.GetCapacity(), c.size);
        array.Add(1);
        EXPECT_EQ(array.GetCapacity(), c.expectedCapacity) << "from " << c.size;
    }
}

TEST(CcArray, SetSizeConstructsNewElementsKeepsCapacityWhenShrinkingAndFreesAtZero) {
    CcArray<Record, Record&> array;
    array.SetGrowBy(10);
    array.SetSize(3);
    EXPECT_EQ(array.GetAt(2).number, -7);
    EXPECT_STREQ(array.GetAt(2).text, L"new");
    array.ElementAt(1).number = 42;
    array.SetSize(4);  // 3 + step 10
    EXPECT_EQ(array.GetCapacity(), 13);
    EXPECT_EQ(array.GetAt(1).number, 42);
    EXPECT_EQ(array.GetAt(3).number, -7);
    array.SetSize(20);  // within one step: capacity + step
    EXPECT_EQ(array.GetCapacity(), 23);
    array.SetSize(2);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array.GetCapacity(), 23);
    array.ElementAt(1).number = 5;
    // The capacity is still 23, so this growth needs no new block and slot 2 is memory used
    // before.
    array.SetSize(3);
    EXPECT_EQ(array.GetAt(2).number, -7) << "a re-grown element is constructed afresh";
    array.RemoveAll();
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
}

}  // namespace
