// The options of the command line and the map arena.
#include "frame/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/texts.h"
#include "platform/memory.h"
#include "support/test_files.h"

namespace {

using test_files::CapturedStdout;

TEST(TakeOptions, ReadsTheMapSizeAndFindsTheLogName) {
    struct {
        std::vector<std::string> arguments;  ///< after the program name
        uint32_t mapSize;
        int logIndex;
    } cases[] = {
        {{"-m5", "LOG"}, 128, 2},
        {{"-m99999", "LOG"}, 99999, 2},
        {{"-m-1", "LOG"}, 128, 2},
        {{"-m70000", "LOG"}, 70000, 2},  // no longer cut to 16 bits
        {{"-m2000000000", "LOG"}, MaxMapSize, 2},
        {{"-M300", "LOG"}, 300, 2},
        {{"-mabc", "LOG"}, 128, 2},
        {{"-m 300", "LOG"}, 300, 2},  // white space before the number is skipped
        {{"-x", "LOG"}, 0, 2},
        {{"-", "-xm300", "LOG"}, 0, 3},
        {{"-m200", "-m300", "LOG", "-m400"}, 300, 3},
        {{"-m", "500"}, 128, 2},  // the number must be in the same argument
        {{"LOG", "-m300"}, 0, 1},
        {{"-m300"}, 300, 2},  // no log name: the index is past the end
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("quv")};
        for (const std::string& argument : c.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        SCOPED_TRACE(c.arguments[0]);
        Options options = TakeOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.mapSize, c.mapSize);
        EXPECT_EQ(options.logIndex, c.logIndex);
    }
}

class ArenaTest : public ::testing::Test {
protected:
    LogMap map{};
    void TearDown() override {
        GiveBackArena(map);
        LimitParagraphs(0);
    }
    /// The arena was granted with `capacity` and both arrays lie inside a
    /// block of `paragraphs`, the words starting on the paragraph after the ends.
    void ExpectArena(uint32_t capacity, uint32_t paragraphs) {
        ASSERT_NE(map.arena, nullptr);
        EXPECT_EQ(map.capacity, capacity);
        EXPECT_EQ(map.count, 0);
        auto offset = [&](const uint32_t* p) {
            return reinterpret_cast<const uint8_t*>(p) - map.arena;
        };
        EXPECT_EQ(offset(map.ends), 0);
        EXPECT_EQ(offset(map.words), static_cast<long>((capacity + 3) / 4 * ParagraphBytes));
        EXPECT_LE(offset(map.words + capacity), static_cast<long>(paragraphs * ParagraphBytes));
        map.ends[capacity - 1] = 1;  // the sanitizers see any write beyond the block
        map.words[capacity - 1] = 1;
    }
};

TEST_F(ArenaTest, WithoutMapSizeStartsAtTheDefaultOrElseTheLeast) {
    struct {
        uint32_t limit;  ///< most paragraphs granted, 0 for no limit
        uint32_t capacity;
    } cases[] = {{0, 8192}, {4096, 8192}, {4095, 128}, {64, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        LimitParagraphs(c.limit);
        ASSERT_EQ(ObtainArena(map, 0), 0);
        ExpectArena(c.capacity, c.capacity / 2);
        GiveBackArena(map);
    }
}

TEST_F(ArenaTest, MapSizeAsksForOneBlockOfTwiceItsQuarter) {
    LimitParagraphs(66);  // 2 * ceil(130 / 4)
    ASSERT_EQ(ObtainArena(map, 130), 0);
    ExpectArena(130, 66);
    GiveBackArena(map);

    LimitParagraphs(65);
    CapturedStdout out;
    EXPECT_EQ(ObtainArena(map, 130), -1);
    EXPECT_EQ(out.Take(), std::string(NotEnoughMemoryText) + "\n");
    EXPECT_EQ(map.arena, nullptr);
}

TEST_F(ArenaTest, NothingGrantablePrintsTheMessage) {
    LimitParagraphs(63);
    CapturedStdout out;
    EXPECT_EQ(ObtainArena(map, 0), -1);
    EXPECT_EQ(out.Take(), std::string(NotEnoughMemoryText) + "\n");
    EXPECT_EQ(map.arena, nullptr);
}

}  // namespace
