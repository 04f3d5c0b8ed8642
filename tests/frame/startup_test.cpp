// The options of the command line and the map arena.
#include "frame/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/texts.h"
#include "frame/version.h"
#include "platform/memory.h"
#include "support/test_files.h"

namespace {

using test_files::CapturedStdout;

/// TakeOptions of "quv" and `arguments`.
Options Take(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>("quv")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    return TakeOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(TakeOptions, ReadsTheMapSizeAndFindsTheLogName) {
    struct {
        std::vector<std::string> arguments;  ///< after the program name
        uint32_t mapSize;
        int logIndex;
        const char* unknown;  ///< the first unknown option, or null
    } cases[] = {
        {{"-m5", "LOG"}, 128, 2, nullptr},
        {{"-m99999", "LOG"}, 99999, 2, nullptr},
        {{"-m-1", "LOG"}, 128, 2, nullptr},
        {{"-m70000", "LOG"}, 70000, 2, nullptr},  // no longer cut to 16 bits
        {{"-m2000000000", "LOG"}, MaxMapSize, 2, nullptr},
        {{"-M300", "LOG"}, 300, 2, nullptr},
        {{"-mabc", "LOG"}, 128, 2, nullptr},
        {{"-m 300", "LOG"}, 300, 2, nullptr},  // white space before the number is skipped
        {{"-x", "LOG"}, 0, 2, "-x"},
        {{"-", "-xm300", "LOG"}, 0, 3, "-"},
        {{"-hx", "--versions", "LOG"}, 0, 3, "-hx"},
        {{"-m200", "-m300", "LOG", "-m400"}, 300, 3, nullptr},
        {{"-m", "500"}, 128, 2, nullptr},  // the number must be in the same argument
        {{"LOG", "-m300"}, 0, 1, nullptr},
        {{"-m300"}, 300, 2, nullptr},  // no log name: the index is past the end
        {{"-m300", "--", "-LOG"}, 300, 3, nullptr},
        {{"--", "--"}, 0, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Options options = Take(c.arguments);
        EXPECT_EQ(options.mapSize, c.mapSize);
        EXPECT_EQ(options.logIndex, c.logIndex);
        EXPECT_STREQ(options.unknown, c.unknown);
    }
}

TEST(TakeOptions, TheOutputModesAndPrintsEntriesInTheNextArgument) {
    struct {
        std::vector<std::string> arguments;
        RunMode mode;
        const char* entries;
        int logIndex;
        const char* faulty;  ///< the option given wrongly, or null
    } cases[] = {
        {{"LOG"}, RunMode::Browse, nullptr, 1, nullptr},
        {{"--list", "LOG"}, RunMode::List, nullptr, 2, nullptr},
        {{"--print", "3,5-7", "LOG"}, RunMode::Print, "3,5-7", 3, nullptr},
        {{"--print", "-1", "LOG"}, RunMode::Print, "-1", 3, nullptr},  // taken whole; checked later
        {{"-m300", "--mbox", "LOG"}, RunMode::Mbox, nullptr, 3, nullptr},
        {{"--list", "--list", "LOG"}, RunMode::List, nullptr, 3, nullptr},
        {{"--list", "--mbox", "LOG"}, RunMode::Mbox, nullptr, 3, "--mbox"},
        {{"--print"}, RunMode::Browse, nullptr, 2, "--print"},
        {{"--printer", "LOG"}, RunMode::Browse, nullptr, 2, nullptr},  // unknown, not --print
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Options options = Take(c.arguments);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_STREQ(options.entries, c.entries);
        EXPECT_EQ(options.logIndex, c.logIndex);
        EXPECT_STREQ(options.faulty, c.faulty);
    }
}

/// The lines of `text`.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The words after the macro of the lines under .TP in the manual page's
/// section `name` that begin with `start`, with troff's "\-" read as "-".
std::set<std::string> ManualItems(const std::string& name, const std::string& start) {
    std::vector<std::string> page = Lines(test_files::ReadFile(QUV_DATA "/../doc/quv.1"));
    std::set<std::string> items;
    bool inside = false;
    for (size_t k = 0; k < page.size(); ++k) {
        if (page[k].rfind(".SH ", 0) == 0) inside = page[k] == ".SH " + name;
        if (!inside || page[k] != ".TP" || k + 1 == page.size()) continue;
        std::istringstream words(page[k + 1]);
        std::string macro;
        words >> macro;
        for (std::string word; words >> word;) {
            for (size_t at; (at = word.find("\\-")) != std::string::npos;) word.erase(at, 1);
            if (word.rfind(start, 0) == 0) items.insert(word);
        }
    }
    return items;
}

// The help is made from the options table: it and the manual page must name
// the same options and environment variables, and each option the manual
// names must be one quv takes.
TEST(Help, ListsEveryOptionAndVariableAsTheManualPageDoes) {
    CapturedStdout out;
    PrintHelp();
    std::vector<std::string> help = Lines(out.Take());
    ASSERT_GE(help.size(), 4u);
    EXPECT_EQ(help[0], "Quorvane. Version " QUV_VERSION);
    EXPECT_EQ(help[1], "Usage:quv [-mMapSize] logfile");
    EXPECT_EQ(help.back(), "See quv(1).");
    std::set<std::string> options, variables;
    std::set<std::string>* block = nullptr;
    for (const std::string& line : help) {
        EXPECT_LT(line.size(), 80u) << line;
        if (line == "Options:") block = &options;
        if (line == "Environment:") block = &variables;
        if (block == nullptr || line.rfind("  ", 0) != 0) continue;
        std::istringstream names(line.substr(2, line.find("  ", 2) - 2));
        for (std::string name; std::getline(names >> std::ws, name, ',');) block->insert(name);
    }
    const std::set<std::string> wanted = {"LANG",     "LC_ALL",          "TERM",
                                          "HOME",     "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                          "ESCDELAY", "QUV_AMBIGUOUS"};
    EXPECT_TRUE(std::includes(variables.begin(), variables.end(), wanted.begin(), wanted.end()));
    std::set<std::string> manualVariables;
    for (const std::string& name : ManualItems("ENVIRONMENT", "")) {
        std::string variable;
        for (char c : name)
            if (isupper(static_cast<unsigned char>(c)) || c == '_') variable += c;
        if (!variable.empty()) manualVariables.insert(variable);
    }
    EXPECT_EQ(manualVariables, variables);

    std::set<std::string> manual = ManualItems("OPTIONS", "-");
    for (const std::string& shown : options) {
        // As help shows it ("-mSIZE", "--print N"): the name is what comes
        // before the capitals or a blank.
        size_t end = shown.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ ");
        if (end == 1) continue;  // "-MSIZE", the other case of a name shown already
        std::string name = shown.substr(0, end);
        bool found = std::any_of(manual.begin(), manual.end(),
                                 [&](const std::string& item) { return item.rfind(name, 0) == 0; });
        EXPECT_TRUE(found) << name << " is not in the manual page's OPTIONS";
    }
    for (std::string item : manual) {
        std::vector<char*> argv{const_cast<char*>("quv"), item.data(), const_cast<char*>("LOG")};
        EXPECT_TRUE(TakeOptions(3, argv.data()).unknown == nullptr)
            << item << " is in the manual page but no option of quv";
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
