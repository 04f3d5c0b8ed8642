// The log map: appending, seeking and the flag rules.
#include "logstore/log_map.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "support/test_files.h"
#include "support/test_map.h"

namespace {

using test_files::ArenaMap;
using test_files::CapturedStdout;
using test_files::TestMap;
using namespace EntryFlag;

TEST(AppendEntry, FullTableChangesNothingAndLeavesTheMessageToTheCaller) {
    TestMap t(128);
    for (uint32_t k = 0; k < 128; ++k) ASSERT_EQ(AppendEntry(t.map, k * 10, 13), 0);
    CapturedStdout out;
    EXPECT_EQ(AppendEntry(t.map, 9999, 18), -1);
    EXPECT_EQ(out.Take(), "");
    EXPECT_EQ(t.map.count, 128);
    EXPECT_EQ(t.ends[127], 1270u);
    EXPECT_EQ(t.words[127], 13u);
}

uint32_t EndAt(uint32_t k) { return 7 * k + 3; }
uint16_t KindAt(uint32_t k) { return static_cast<uint16_t>(k % 19 + 1); }

// Growing moves the upper half of the arena more than a slice at a time; every
// boundary and flag must come through, and the slots freed by the move must
// read as zero, since an append keeps the flag bits it finds in its slot.
TEST(AppendEntry, TheArenaGrowsKeepingEveryBoundaryAndFlag) {
    ArenaMap a(130);
    constexpr uint32_t Entries = 600000;
    for (uint32_t k = 0; k < Entries; ++k) {
        ASSERT_EQ(AppendEntry(a.map, EndAt(k), KindAt(k)), 0) << k;
        if (k % 1000 == 0) ChangeBangMark(a.map, static_cast<int32_t>(k), MarkOp::Toggle);
    }
    ASSERT_EQ(a.map.count, Entries);
    ASSERT_GE(a.map.capacity, Entries);
    for (uint32_t k = 0; k < Entries; ++k) {
        ASSERT_EQ(a.map.ends[k], EndAt(k)) << k;
        ASSERT_EQ(a.map.words[k], KindAt(k) | (k % 1000 == 0 ? BangMark : 0u)) << k;
    }
    for (uint32_t k = Entries; k < a.map.capacity; ++k)
        ASSERT_EQ(a.map.ends[k] | a.map.words[k], 0u) << k;
    ClearMap(a.map);
    for (uint32_t k = 0; k < a.map.capacity; ++k)
        ASSERT_EQ(a.map.ends[k] | a.map.words[k], 0u) << k;
}

TEST(AppendEntry, TheTableIsFullOnlyWhenTheArenaCannotGrow) {
    ArenaMap a(128);
    LimitParagraphs(1024);  // arrays of up to 2048 slots
    uint32_t k = 0;
    {
        CapturedStdout quiet;
        while (k < 5000 && AppendEntry(a.map, EndAt(k), KindAt(k)) == 0) ++k;
        quiet.Take();
    }
    EXPECT_EQ(k, 2048u);
    EXPECT_EQ(a.map.count, 2048u);
    EXPECT_EQ(a.map.ends[2047], EndAt(2047));
    CapturedStdout out;
    EXPECT_EQ(AppendEntry(a.map, 99999, 18), -1);
    EXPECT_EQ(out.Take(), "");  // the caller tells the user
    EXPECT_EQ(a.map.count, 2048u);
}

TEST(AppendEntry, ReplacesOnlyTheKindBitsOfTheSlot) {
    TestMap t(4);
    t.words[0] = Read | ReplyMark | 7;  // a slot freed for a resumed pass
    ASSERT_EQ(AppendEntry(t.map, 300, 0x25), 0);
    EXPECT_EQ(t.words[0], Read | ReplyMark | 5);
    EXPECT_EQ(t.ends[0], 300u);
    EXPECT_EQ(t.map.count, 1);
}

TEST(ClearMap, ZeroesEverySlotButKeepsTheStamp) {
    TestMap t(4);
    t.Fill({{1, 2}, {3, 4}});
    t.words[3] = ReplyMark;
    t.map.stamp = 0x20676DAF;
    ClearMap(t.map);
    EXPECT_EQ(t.map.count, 0);
    EXPECT_EQ(t.map.stamp, 0x20676DAFu);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.ends[k] | t.words[k], 0u) << k;
}

TEST(SeekEntry, PositionsTheLogAndGivesTheWordOfThePreviousBoundary) {
    TestMap t(8, "0123456789abc");
    t.Fill({{3, 1}, {7, 13 | Read}, {10, 18}});
    struct {
        int32_t entry;
        int16_t result;
        long position;  ///< where the stream is after the call
    } cases[] = {
        {0, 0, 0},          // entry 0 starts the log with kind None
        {2, 13 | Read, 7},  // the whole low word, flags of entry 1 included
        {3, 18, 10},        // entry count is valid: the end-of-log entry
        {4, -1, 10},        // count + 1 is refused, the stream stays
        {-1, -1, 10},       // negative numbers are too large
        {-32768, -1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(SeekEntry(t.map, c.entry), c.result);
        EXPECT_EQ(std::ftell(t.map.log), c.position);
    }
}

TEST(Flags, ReplyMarkChangesAlwaysClearWritten) {
    TestMap t(4);
    t.Fill({{5, 13 | ReplyMark | Written}});
    ChangeReplyMark(t.map, 0, MarkOp::Toggle);  // toggling a written mark clears both
    EXPECT_EQ(t.words[0], 13u);
    EXPECT_EQ(IsPendingReply(t.map, 0), 0);
    ChangeReplyMark(t.map, 0, MarkOp::Toggle);  // and again: marked, to be written once more
    EXPECT_EQ(t.words[0], 13 | ReplyMark);
    EXPECT_EQ(IsPendingReply(t.map, 0), 1);
    SetWritten(t.map, 0);
    EXPECT_EQ(IsPendingReply(t.map, 0), 0);
    ChangeReplyMark(t.map, 0, MarkOp::Set);  // setting a set mark still makes it pending
    EXPECT_EQ(t.words[0], 13 | ReplyMark);
    SetWritten(t.map, 0);
    ChangeReplyMark(t.map, 0, MarkOp::Clear);
    EXPECT_EQ(t.words[0], 13u);
}

TEST(Flags, EachOperationChangesOnlyItsFlag) {
    struct {
        const char* name;
        void (*change)(LogMap&, int32_t, MarkOp);
        MarkOp operation;
        uint32_t before;
        uint32_t after;
    } cases[] = {
        {"read set", ChangeRead, MarkOp::Set, 0, Read},
        {"read set stays set", ChangeRead, MarkOp::Set, Read, Read},
        {"read toggle off", ChangeRead, MarkOp::Toggle, Read, 0},
        {"read clear", ChangeRead, MarkOp::Clear, Read | AtMark, AtMark},
        {"bang toggles", ChangeBangMark, MarkOp::Toggle, AtMark, AtMark | BangMark},
        {"bang toggles off", ChangeBangMark, MarkOp::Toggle, BangMark, 0},
        {"at toggles", ChangeAtMark, MarkOp::Toggle, BangMark, BangMark | AtMark},
        {"bang clears alone", ChangeBangMark, MarkOp::Clear, BangMark | AtMark | Read,
         AtMark | Read},
        {"at clears alone", ChangeAtMark, MarkOp::Clear, BangMark | AtMark | Read, BangMark | Read},
        {"reply clear", ChangeReplyMark, MarkOp::Clear, ReplyMark | Written | Read, Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMap t(2);
        t.Fill({{5, 12 | c.before}});
        c.change(t.map, 0, c.operation);
        EXPECT_EQ(t.words[0], 12 | c.after);
    }
}

TEST(Flags, EntryCountAndNegativeEntriesHaveNoFlags) {
    TestMap t(4);
    t.Fill({{5, 13}, {9, 18}});
    for (int32_t entry : {2, -1}) {
        ChangeReplyMark(t.map, entry, MarkOp::Set);
        ChangeBangMark(t.map, entry, MarkOp::Set);
        ChangeAtMark(t.map, entry, MarkOp::Set);
        ChangeRead(t.map, entry, MarkOp::Set);
        SetWritten(t.map, entry);
        EXPECT_EQ(IsPendingReply(t.map, entry), 0);
    }
    // The spare slot behind count and the real records stay untouched.
    EXPECT_EQ(t.words[2], 0u);
    EXPECT_EQ(t.words[3], 0u);
    EXPECT_EQ(t.words[0], 13u);
    EXPECT_EQ(t.words[1], 18u);
}

TEST(Flags, ClearingAllKeepsReadKindsAndSlotsBeyondCount) {
    const uint32_t all = Read | ReplyMark | BangMark | AtMark | Written;
    TestMap t(4);
    t.Fill({{5, 13 | all}, {9, 18 | all}});
    t.words[2] = all;  // a freed slot, not part of the map
    ClearAllWritten(t.map);
    EXPECT_EQ(t.words[0], 13 | (all & ~Written));
    ClearAllMarks(t.map);
    EXPECT_EQ(t.words[0], 13 | Read);
    EXPECT_EQ(t.words[1], 18 | Read);
    EXPECT_EQ(t.words[2], all);
}

}  // namespace
