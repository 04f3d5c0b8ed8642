// The map file: its bytes, what loading refuses, what a failed save leaves,
// carrying flags over and file stamps.
#include "logstore/map_file.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/faults.h"
#include "platform/files.h"
#include "platform/replacement.h"
#include "support/test_files.h"
#include "support/test_map.h"
#include "text/line_reader.h"

namespace {

using test_files::ArenaMap;
using test_files::ReadFile;
using test_files::TempDir;
using test_files::TestMap;
using test_files::U32;
using test_files::WriteFile;
using namespace EntryFlag;
namespace fs = std::filesystem;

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
    int32_t lastEntry = 7;
    int16_t spare = 7;
    ASSERT_EQ(LoadMapFile(loaded.map, name.c_str(), &lastEntry, &spare), 0);
    EXPECT_EQ(lastEntry, -1);
    EXPECT_EQ(spare, 0x1234);
    EXPECT_EQ(loaded.map.stamp, Stamp);
    EXPECT_EQ(loaded.map.count, 2);
    EXPECT_EQ(loaded.words, saved.words);
    EXPECT_EQ(loaded.ends, saved.ends);
}

// The fourth header word keeps the log's encoding; 0, Shift-JIS, is what it
// always was. A loaded map reads its log in it unless the user named one.
TEST(MapFile, TheHeaderKeepsTheLogsEncoding) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    for (uint8_t k = 0; k < EncodingCount; ++k) {
        auto encoding = static_cast<Encoding>(k);
        SCOPED_TRACE(EncodingName(encoding));
        TestMap saved(4);
        saved.Fill({{10, 18}});
        saved.map.stamp = Stamp;
        saved.map.encoding = encoding;
        ASSERT_EQ(SaveMapFile(saved.map, name.c_str(), 0, 0), 0);
        EXPECT_EQ(ReadFile(name).substr(12, 4), U32(k));
        EXPECT_EQ(MapFileEncoding(name.c_str()), encoding);
        for (bool given : {false, true}) {
            TestMap loaded(4, "log");
            loaded.map.encodingGiven = given;
            MapFileFacts facts{};
            int32_t lastEntry = 0;
            int16_t spare = 0;
            ASSERT_EQ(LoadMapFile(loaded.map, name.c_str(), &lastEntry, &spare, &facts), 0);
            EXPECT_EQ(facts.encoding, encoding);
            Encoding read = given ? Encoding::ShiftJis : encoding;
            EXPECT_EQ(loaded.map.encoding, read);
            EXPECT_EQ(StreamEncoding(loaded.map.log), read);
            SetStreamEncoding(loaded.map.log, Encoding::ShiftJis);
        }
    }
    EXPECT_EQ(MapFileEncoding((dir / "missing.QUV").c_str()), Encoding::ShiftJis);
}

// Each refusal says why, but for a missing file and an empty one, which an
// older quv left while it analysed: those hold no marks to lose.
TEST(LoadMapFile, RefusesBadHeadersAndOddFilesSayingWhyAndChangesNothing) {
    TempDir dir;
    WriteFile(dir / "target", Header(Stamp) + U32(18) + U32(0));
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink("/dev/zero", dir / "zero");
    struct {
        const char* name;
        std::string bytes;  ///< written as bad.QUV, unless `path` is given
        std::string path;   ///< the file to load instead
        const char* fault;  ///< what the facts say, or null
    } cases[] = {
        {"empty file", "", "", nullptr},
        {"shorter than 8 bytes", std::string("\xAF\x6D\x67\x20\0\0\0", 7), "",
         "the map file ends inside its header"},
        {"zero stamp", Header(0) + U32(1) + U32(10), "", "the map file's header has no stamp"},
        {"reserved word 1 set", U32(Stamp) + U32(0x00010000) + U32(0) + U32(0), "",
         "the map file's header has reserved bits set"},
        {"reserved word 3 set", U32(Stamp) + U32(0) + U32(0) + U32(0x80), "",
         "the map file's header has reserved bits set"},
        {"an encoding word that names none", U32(Stamp) + U32(0) + U32(0) + U32(4), "",
         "the map file's header has reserved bits set"},
        {"header ends inside word 3", Header(Stamp).substr(0, 15), "",
         "the map file ends inside its header"},
        {"missing", "", dir / "missing.QUV", nullptr},
        {"a directory", "", dir.path, "the map file cannot be read"},
        {"a FIFO, never waited on", "", dir / "fifo", "the map file cannot be read"},
        {"a link to a map file", "", dir / "link", "the map file cannot be read"},
        {"a link to /dev/zero", "", dir / "zero", "the map file cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.path.empty() ? dir / "bad.QUV" : c.path;
        if (c.path.empty()) WriteFile(path, c.bytes);
        TestMap t(4);
        t.map.stamp = 99;
        int32_t lastEntry = 7;
        int16_t spare = 8;
        MapFileFacts facts{};
        EXPECT_EQ(LoadMapFile(t.map, path.c_str(), &lastEntry, &spare, &facts), -1);
        EXPECT_STREQ(facts.fault, c.fault);
        if (c.fault && std::string(c.fault).find("read") != std::string::npos) {
            EXPECT_NE(facts.error, 0);
        }
        EXPECT_EQ(t.map.stamp, 99u);
        EXPECT_EQ(t.map.count, 0);
        EXPECT_EQ(lastEntry, 7);
        EXPECT_EQ(spare, 8);
    }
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
        int32_t lastEntry = 0;
        int16_t spare = 0;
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
    ChangeReplyMark(saved.map, 39999, MarkOp::Set);
    saved.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(saved.map, name.c_str(), 3, 0), 0);

    ArenaMap loaded(128);
    int32_t lastEntry = 0;
    int16_t spare = 0;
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

// A write, sync or rename that fails (the first block, the last one, the
// sync, the rename) leaves the old map byte for byte, no temporary, the
// cause in errno, and the signals that were held while it ran let in again.
TEST(SaveMapFile, AFailedWriteSyncOrRenameKeepsTheOldMapWhole) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    const std::string old = Header(1) + U32(18) + U32(0);
    ArenaMap big(1024);
    for (uint32_t k = 0; k < 1000; ++k)
        ASSERT_EQ(AppendEntry(big.map, k * 10, k + 1 < 1000 ? 13 : 18), 0);
    big.map.stamp = Stamp;
    struct {
        const char* name;
        FileCall call;
        int n;  ///< the failing call
    } cases[] = {
        {"the header", FileCall::Write, 1},
        {"the records after the header", FileCall::Write, 2},
        {"the sync", FileCall::Sync, 1},
        {"the rename", FileCall::Rename, 1},
    };
    sigset_t before;
    sigprocmask(SIG_SETMASK, nullptr, &before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(name, old);
        FailFileCall(c.call, c.n, ENOSPC);
        errno = 0;
        EXPECT_EQ(SaveMapFile(big.map, name.c_str(), 0, 0), -1);
        EXPECT_EQ(errno, ENOSPC);
        FailFileCall(c.call, 0, 0);
        EXPECT_EQ(ReadFile(name), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
        sigset_t after;
        sigprocmask(SIG_SETMASK, nullptr, &after);
        EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
    }
    ASSERT_EQ(SaveMapFile(big.map, name.c_str(), 0, 0), 0);
    EXPECT_EQ(ReadFile(name).size(), 16 + 8 * 1000u);
}

// Temporaries a killed run left: removed when older than a day and locked by
// nobody; a young one, a locked one, another map's and other files stay.
TEST(RemoveStaleTemporaries, RemovesOnlyOldUnlockedTemporariesOfThisMap) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    for (const char* file : {"LOG.QUV.a1B2c3", "LOG.QUV.young1", "LOG.QUV.locked",
                             "LOG.QUV.toolong1", "LOG.QUV.a-b-c-", "OTHER.QUV.a1B2c3", "LOG.QUV"})
        WriteFile(dir / file, "x");
    for (const char* file : {"LOG.QUV.a1B2c3", "LOG.QUV.locked", "LOG.QUV.toolong1",
                             "LOG.QUV.a-b-c-", "OTHER.QUV.a1B2c3", "LOG.QUV"})
        test_files::SetFileTime(dir / file, 2000, 1, 1, 0, 0, 0);
    int held = open((dir / "LOG.QUV.locked").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RemoveStaleTemporaries(name.c_str());
    close(held);
    EXPECT_FALSE(fs::exists(dir / "LOG.QUV.a1B2c3"));
    for (const char* file : {"LOG.QUV.young1", "LOG.QUV.locked", "LOG.QUV.toolong1",
                             "LOG.QUV.a-b-c-", "OTHER.QUV.a1B2c3", "LOG.QUV"})
        EXPECT_TRUE(fs::exists(dir / file)) << file;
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

TEST(SaveMapFile, KeepsThePermissionBitsAndNeverFollowsALinkAtTheOldTemporaryName) {
    TempDir dir;
    std::string name = dir / "LOG.QUV";
    WriteFile(name, Header(1));
    chmod(name.c_str(), 0640);
    WriteFile(dir / "victim", "keep me");
    std::filesystem::create_symlink(dir / "victim", dir / "LOG.QUV.new");
    TestMap t(2);
    t.Fill({{10, 18}});
    t.map.stamp = Stamp;
    ASSERT_EQ(SaveMapFile(t.map, name.c_str(), 0, 0), 0);
    EXPECT_EQ(ReadFile(name), Header(Stamp) + U32(18) + U32(10));
    struct stat status;
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(dir / "victim"), "keep me");
    // Nothing else is left in the directory: the map, the victim and the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              3);
    // A new map file is the user's alone.
    std::string fresh = dir / "NEW.QUV";
    ASSERT_EQ(SaveMapFile(t.map, fresh.c_str(), 0, 0), 0);
    ASSERT_EQ(stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(MapFile, AnEntryNumberBeyond16BitsGoesIntoTheSpareHalf) {
    TempDir dir;
    std::string name = dir / "BIG.QUV";
    struct {
        uint16_t records;
        int32_t lastEntry;
        int16_t spare;
        uint32_t view;  ///< the header's view word
        int16_t spareBack;
    } cases[] = {
        {NarrowViewRecords, 32767, 0x55, 0x00557FFF, 0x55},
        {NarrowViewRecords, -1, 0, 0x0000FFFF, 0},
        {NarrowViewRecords + 1, 32768, 0x55, 0x00008000, 0},
        {50000, 49999, 0, 49999, 0},
        {50000, -1, 0, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastEntry);
        TestMap saved(c.records);
        for (uint16_t k = 0; k < c.records; ++k) {
            saved.ends[k] = k;
            saved.words[k] = 13;
        }
        saved.map.count = c.records;
        saved.map.stamp = Stamp;
        ASSERT_EQ(SaveMapFile(saved.map, name.c_str(), c.lastEntry, c.spare), 0);
        std::string bytes = ReadFile(name);
        EXPECT_EQ(bytes.size(), 16u + 8u * c.records);
        EXPECT_EQ(bytes.substr(8, 4), U32(c.view));
        TestMap loaded(c.records);
        int32_t lastEntry = 0;
        int16_t spare = 0;
        ASSERT_EQ(LoadMapFile(loaded.map, name.c_str(), &lastEntry, &spare), 0);
        EXPECT_EQ(lastEntry, c.lastEntry);
        EXPECT_EQ(spare, c.spareBack);
        EXPECT_EQ(loaded.ends, saved.ends);
        EXPECT_EQ(loaded.words, saved.words);
    }
}

/// A map of a 1000-byte log whose records are all sound, for forging.
std::vector<std::pair<uint32_t, uint32_t>> SoundRecords() {
    return {{100, 1}, {300, 13 | ReplyMark}, {300, 17}, {700, 14 | Written | Read}, {1000, 18}};
}

TEST(FaultInRecords, ForgedRecordsAreFoundAndSoundOnesPass) {
    struct {
        const char* name;
        int record;     ///< record to forge, -1 for none
        uint32_t end;   ///< its new end, or 0 to keep it
        uint32_t word;  ///< its new word, or 0 to keep it
        int64_t size;   ///< the file's size less that of the records, 0 for sound
        uint64_t log;   ///< the log's size
        bool fits;
    } cases[] = {
        {"sound", -1, 0, 0, 0, 1000, true},
        {"the log grew", -1, 0, 0, 0, 5000, true},
        {"the log is shorter", -1, 0, 0, 0, 999, false},
        {"a falling end", 2, 299, 0, 0, 1000, false},
        {"kind 0", 1, 0, ReplyMark, 0, 1000, false},
        {"kind 20", 1, 0, 20, 0, 1000, false},
        {"kind 31", 1, 0, 31 | Read, 0, 1000, false},
        {"bit 5", 1, 0, 13 | 0x20, 0, 1000, false},
        {"bit 11", 1, 0, 13 | 0x800, 0, 1000, false},
        {"bit 31", 3, 0, 14 | 0x80000000u, 0, 1000, false},
        {"the end of the log early", 2, 0, 18, 0, 1000, false},
        {"no end of the log at the end", 4, 0, 17, 0, 1000, false},
        {"a cut record", -1, 0, 0, -3, 1000, false},
        {"a record too many", -1, 0, 0, 8, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMap t(5);
        auto records = SoundRecords();
        for (size_t k = 0; k < records.size(); ++k) {
            t.ends[k] = records[k].first;
            t.words[k] = records[k].second;
        }
        t.map.count = static_cast<uint16_t>(records.size());
        if (c.record >= 0 && c.end != 0) t.ends[c.record] = c.end;
        if (c.record >= 0 && c.word != 0) t.words[c.record] = c.word;
        uint64_t size =
            static_cast<uint64_t>(16 + 8 * static_cast<int64_t>(records.size()) + c.size);
        const char* fault = FaultInRecords(t.map, size, c.log);
        EXPECT_EQ(fault == nullptr, c.fits) << (fault ? fault : "");
    }
    TestMap empty(5);
    EXPECT_NE(FaultInRecords(empty.map, 16, 1000), nullptr);
}

TEST(CarryFlagsOver, OnlyEntriesWithTheSameStartEndAndKindTakeTheirFlags) {
    // The old map: entries 1 to 5 of a log, each with its own flags.
    const std::string old = Header(Stamp) + U32(1 | Read) + U32(100) + U32(13 | ReplyMark) +
                            U32(300) + U32(13 | BangMark | 0x20) + U32(500) + U32(14 | AtMark) +
                            U32(700) + U32(17 | ReplyMark | Written) + U32(900) + U32(18) +
                            U32(1000);
    TempDir dir;
    WriteFile(dir / "OLD.QUV", old);
    // The fresh analysis: entry 2 got another kind, entry 3 another end and a
    // new entry 4 follows it; entries 0 and 1 are as they were, and so is the
    // old entry 4, now entry 5. The old stray bit 0x20 is no flag and stays behind.
    TestMap t(8);
    t.Fill({{100, 1}, {300, 14}, {500, 13}, {650, 14}, {700, 14}, {900, 18}});
    EXPECT_EQ(CarryFlagsOver(t.map, (dir / "OLD.QUV").c_str()), 3);
    std::vector<uint32_t> expected = {1 | Read, 14 | ReplyMark,           13, 14,
                                      14,       18 | ReplyMark | Written, 0,  0};
    EXPECT_EQ(t.words, expected);

    EXPECT_EQ(CarryFlagsOver(t.map, (dir / "missing.QUV").c_str()), 0);
    // A damaged header does not keep the records from lending their flags.
    WriteFile(dir / "BAD.QUV", U32(0) + old.substr(4));
    EXPECT_EQ(CarryFlagsOver(t.map, (dir / "BAD.QUV").c_str()), 3);
    WriteFile(dir / "CUT.QUV", old.substr(0, 12));
    EXPECT_EQ(CarryFlagsOver(t.map, (dir / "CUT.QUV").c_str()), 0);

    // A log whose first line opens an entry: that entry begins where the
    // empty entry 0 does, and each takes its own flags, once.
    TestMap welcome(4);
    welcome.Fill({{0, 1}, {100, 18}});
    WriteFile(dir / "WELCOME.QUV", Header(Stamp) + U32(1 | Read) + U32(0) + U32(18 | BangMark) +
                                       U32(100) + U32(18 | BangMark) + U32(100));
    EXPECT_EQ(CarryFlagsOver(welcome.map, (dir / "WELCOME.QUV").c_str()), 2);
    EXPECT_EQ(welcome.words[0], 1 | Read);
    EXPECT_EQ(welcome.words[1], 18 | BangMark);
}

TEST(GetFileStamp, GivesTheModificationTimeOrZero) {
    TempDir dir;
    WriteFile(dir / "LOG", "x");
    test_files::SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 31);
    EXPECT_EQ(GetFileStamp((dir / "LOG").c_str()), Stamp);
    EXPECT_EQ(GetFileStamp((dir / "missing").c_str()), 0u);
    EXPECT_EQ(GetFileStamp(dir.path.c_str()), 0u);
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
    std::string deep(FileNameSize - 5, 'l');  // no operator+: g++ 12 warns on it in Release
    deep.replace(0, 5, "logs/");
    EXPECT_EQ(MakeMapFileName(name, deep.c_str(), "/maps"), -1);
}

}  // namespace
