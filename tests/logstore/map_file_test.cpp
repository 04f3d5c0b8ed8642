// The map file: its bytes, what loading refuses, file stamps and resuming.
#include "logstore/map_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_files.h"
#include "support/test_map.h"

namespace {

using test_files::ReadFile;
using test_files::ArenaMap;
using test_files::TempDir;
using test_files::TestMap;
using test_files::U32;
using test_files::WriteFile;
using namespace EntryFlag;

/// 13:45:31 on 7 March 1996.
constexpr uint32_t Stamp = 0x20676DAF;

std::string Header(uint32_t stamp, uint32_t view = 0) {
    return U32(stamp) + U32(0) + U32(view) + U32(0);
}

TEST(DosStamp, PacksDateHighAndTimeLowInTwoSecondSteps) {
    EXPECT_EQ(PackDosStamp(ClockTime{1996, 3, 7, 13, 45, 31}), Stamp);
    EXPECT_EQ(PackDosStamp(ClockTime{1996, 3, 7, 13, 45, 30}), Stamp);
    EXPECT_GT(PackDosStamp(ClockTime{1996, 3, 8, 0, 0, 0}),
              PackDosStamp(ClockTime{1996, 3, 7, 23, 59, 59}));
}

TEST(SaveMapFile, WritesTheDocumentedBytes) {
    TempDir dir;
    TestMap t(8);
    t.Fill({{120, 1}, {4000, 13 | ReplyMark}, {5000, 18 | Read}});
    t.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(t.map, (dir / "LOG.QUV").c_str(), 5, 0), 0);
    std::string expected = std::string("\xAF\x6D\x67\x20", 4) + U32(0) + U32(5) + U32(0) + U32(1) +
                           U32(120) + U32(13 | ReplyMark) + U32(4000) + U32(18 | Read) + U32(5000);
    EXPECT_EQ(expected.size(), 40u);
    EXPECT_EQ(ReadFile(dir / "LOG.QUV"), expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "LOG.QUV.new"));
}

TEST(MapFile, RoundTripsRecordsAndBothViewValues) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    TestMap saved(8);
    saved.Fill({{10, 1 | AtMark}, {20, 18}});
    saved.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(saved.map, name.c_str(), -1, 0x1234), 0);
    EXPECT_EQ(ReadFile(name).substr(8, 4), "\xFF\xFF\x34\x12");

    TestMap loaded(8);
    int16_t lastEntry = 7, spare = 7;
    ASSERT_EQ(LoadMapFile(loaded.map, name.c_str(), &lastEntry, &spare), 0);
    EXPECT_EQ(lastEntry, -1);
    EXPECT_EQ(spare, 0x1234);
    EXPECT_EQ(loaded.map.stamp, Stamp);
    EXPECT_EQ(loaded.map.count, 2);
    EXPECT_EQ(loaded.words, saved.words);
    EXPECT_EQ(loaded.ends, saved.ends);
}

TEST(LoadMapFile, RefusesBadHeadersAndChangesNothing) {
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"shorter than 8 bytes", std::string("\xAF\x6D\x67\x20\0\0\0", 7)},
        {"zero stamp", Header(0) + U32(1) + U32(10)},
        {"reserved word 1 set", U32(Stamp) + U32(0x00010000) + U32(0) + U32(0)},
        {"reserved word 3 set", U32(Stamp) + U32(0) + U32(0) + U32(0x80)},
        {"header ends inside word 3", Header(Stamp).substr(0, 15)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "bad.QUV", c.bytes);
        TestMap t(4);
        t.map.stamp = 99;
        int16_t lastEntry = 7, spare = 8;
        EXPECT_EQ(LoadMapFile(t.map, (dir / "bad.QUV").c_str(), &lastEntry, &spare), -1);
        EXPECT_EQ(t.map.stamp, 99u);
        EXPECT_EQ(t.map.count, 0);
        EXPECT_EQ(lastEntry, 7);
        EXPECT_EQ(spare, 8);
    }
    TestMap t(4);
    int16_t lastEntry = 0, spare = 0;
    EXPECT_EQ(LoadMapFile(t.map, (dir / "missing.QUV").c_str(), &lastEntry, &spare), -1);
    EXPECT_EQ(LoadMapFile(t.map, dir.path.c_str(), &lastEntry, &spare), -1);
}

TEST(LoadMapFile, TakesRecordsAsTheyRead) {
    struct {
        const char* name;
        std::string records;
        uint16_t count;
        uint32_t lastEnd;
    } cases[] = {
        {"no records", "", 0, 0},
        {"more records than capacity", U32(1) + U32(10) + U32(2) + U32(20) + U32(3) + U32(30), 2,
         20},
        {"file ends inside a record", U32(1) + U32(10) + U32(13) + "\x10\x20", 2, 0xFFFF2010},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "m.QUV", Header(Stamp, 3) + c.records);
        TestMap t(2);
        int16_t lastEntry = 0, spare = 0;
        ASSERT_EQ(LoadMapFile(t.map, (dir / "m.QUV").c_str(), &lastEntry, &spare), 0);
        EXPECT_EQ(lastEntry, 3);
        EXPECT_EQ(t.map.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(t.ends[c.count - 1], c.lastEnd);
        }
    }
}

// A map file of more records than the arena starts with: the arena grows
// while loading, so no record is left behind (and lost at the next save).
TEST(LoadMapFile, GrowsTheArenaForEveryRecord) {
    TempDir dir;
    std::string name = dir / "BIG.QUV";
    ArenaMap saved(128);
    for (uint32_t k = 0; k < 40000; ++k)
        ASSERT_EQ(AppendEntry(saved.map, 11 * k + 5, static_cast<uint16_t>(13 + k % 6)), 0);
    ChangeReplyMark(saved.map, 39999, 1);
    saved.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(saved.map, name.c_str(), 3, 0), 0);

    ArenaMap loaded(128);
    int16_t lastEntry = 0, spare = 0;
    ASSERT_EQ(LoadMapFile(loaded.map, name.c_str(), &lastEntry, &spare), 0);
    EXPECT_EQ(lastEntry, 3);
    ASSERT_EQ(loaded.map.count, 40000u);
    EXPECT_EQ(std::vector<uint32_t>(loaded.map.ends, loaded.map.ends + 40000),
              std::vector<uint32_t>(saved.map.ends, saved.map.ends + 40000));
    EXPECT_EQ(std::vector<uint32_t>(loaded.map.words, loaded.map.words + 40000),
              std::vector<uint32_t>(saved.map.words, saved.map.words + 40000));
}

TEST(SaveMapFile, FailureLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    TestMap t(2);
    t.Fill({{10, 18}});
    t.map.stamp = Stamp;
    EXPECT_EQ(SaveMapFile(t.map, (dir / "no/such/dir/LOG.QUV").c_str(), 0, 0), -1);
    // A name that is taken by a directory cannot be replaced.
    std::filesystem::create_directories(dir / "LOG.QUV/inside");
    EXPECT_EQ(SaveMapFile(t.map, (dir / "LOG.QUV").c_str(), 0, 0), -1);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "LOG.QUV"));
    EXPECT_FALSE(std::filesystem::exists(dir / "LOG.QUV.new"));
}

TEST(SaveMapFile, ReplacesAnExistingFileWhole) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    WriteFile(name, Header(1) + std::string(800, '\x11'));
    TestMap t(2);
    t.Fill({{10, 18}});
    t.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(t.map, name.c_str(), 0, 0), 0);
    EXPECT_EQ(ReadFile(name), Header(Stamp) + U32(18) + U32(10));
}

TEST(GetFileStamp, GivesTheModificationTimeOrZero) {
    TempDir dir;
    WriteFile(dir / "LOG", "x");
    test_files::SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 31);
    EXPECT_EQ(GetFileStamp((dir / "LOG").c_str()), Stamp);
    EXPECT_EQ(GetFileStamp((dir / "missing").c_str()), 0u);
    EXPECT_EQ(GetFileStamp(dir.path.c_str()), 0u);
}

TEST(PrepareResume, DropsTheLastEntryAndSeeksToItsEnd) {
    TestMap t(4, std::string(6000, 'x'));
    t.Fill({{100, 1}, {2000, 13}, {5000, 18 | ReplyMark}});
    PrepareResume(t.map);
    EXPECT_EQ(t.map.count, 2);
    EXPECT_EQ(std::ftell(t.map.log), 5000);
    EXPECT_EQ(t.words[2], 18 | ReplyMark);  // the slot keeps its contents for the next pass

    TestMap empty(4, "abc");
    PrepareResume(empty.map);
    EXPECT_EQ(empty.map.count, 0);
    EXPECT_EQ(std::ftell(empty.map.log), 0);
}

TEST(PrepareResume, FlagsOfTheEntryAcrossTheSeamSurviveAReload) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    TestMap first(8);
    first.Fill({{100, 1}, {300, 13}, {500, 18}});
    ChangeReplyMark(first.map, 2, 1);  // the message that was last before the log grew
    ChangeRead(first.map, 2, 1);
    first.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(first.map, name.c_str(), 2, 0), 0);

    TestMap next(8, std::string(900, 'x'));
    int16_t lastEntry = 0, spare = 0;
    ASSERT_EQ(LoadMapFile(next.map, name.c_str(), &lastEntry, &spare), 0);
    PrepareResume(next.map);
    // The resumed pass finds a new message at 700 and the new end at 900.
    ASSERT_EQ(AppendEntry(next.map, 700, 13), 0);
    ASSERT_EQ(AppendEntry(next.map, 900, 18), 0);
    EXPECT_EQ(next.map.count, 4);
    EXPECT_EQ(StartOf(next.map, 2), 300u);
    EXPECT_EQ(EndOf(next.map, 2), 700u);
    EXPECT_EQ(IsPendingReply(next.map, 2), 1);
    EXPECT_EQ(next.words[2] & Read, Read);
    EXPECT_EQ(IsPendingReply(next.map, 3), 0);
}

TEST(MakeMapFileName, BesideTheLogOrInTheMapDirectory) {
    char name[FileNameSize];
    ASSERT_EQ(MakeMapFileName(name, "./logs/0101", ""), 0);
    EXPECT_STREQ(name, "./logs/0101.QUV");
    ASSERT_EQ(MakeMapFileName(name, "./logs/0101.LOG", "/maps"), 0);
    EXPECT_STREQ(name, "/maps/0101.QUV");
}

TEST(MakeMapFileName, RefusesANameThatDoesNotFit) {
    char name[FileNameSize];
    std::string log(FileNameSize - 5, 'l');  // room for ".QUV" and the terminator
    EXPECT_EQ(MakeMapFileName(name, log.c_str(), ""), 0);
    log += 'l';
    EXPECT_EQ(MakeMapFileName(name, log.c_str(), ""), -1);
    EXPECT_EQ(MakeMapFileName(name, ("logs/" + std::string(FileNameSize - 10, 'l')).c_str(), "/maps"),
              -1);
}

}  // namespace
