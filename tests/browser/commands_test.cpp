// The command table against what is written about it: the help page's words
// say "nothing" exactly where a view does nothing, the reference and the
// manual page list every code the table has and no other, and the README's
// table of keys names every key of the shipped key map, each of which gives a
// command of the table.
#include "browser/commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser/help_page.h"
#include "settings/key_map.h"
#include "support/sjis.h"

namespace {

std::vector<std::string> LinesOf(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::string Docs = QUV_DATA "/../";

std::set<int> TableCodes() {
    std::set<int> codes;
    CommandTable table = Commands();
    for (int k = 0; k < table.count; ++k) codes.insert(table.rows[k].code);
    return codes;
}

// The `XX` codes in the first cell of each row of the reference's table of
// command codes.
std::set<int> ReferenceCodes() {
    std::set<int> codes;
    bool inTable = false;
    for (const std::string& line : LinesOf(Docs + "doc/reference.md")) {
        if (line == "Command codes:") inTable = true;
        if (!inTable || line.rfind("| `", 0) != 0) {
            if (inTable && !codes.empty() && line.empty()) break;
            continue;
        }
        std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 4))
            codes.insert(std::stoi(cell.substr(at + 1, 2), nullptr, 16));
    }
    return codes;
}

// The first field of each line of the manual page's table of command codes.
std::set<int> ManualCodes() {
    std::set<int> codes;
    bool inTable = false;
    for (const std::string& line : LinesOf(Docs + "doc/quv.1")) {
        if (line == ".SS \"Command codes\"") inTable = true;
        if (inTable && line == ".TE") break;
        if (inTable && line.size() > 2 && line[2] == '\t')
            codes.insert(std::stoi(line.substr(0, 2), nullptr, 16));
    }
    return codes;
}

// The keys the README's table of keys names in its first column, Shift-JIS
// ("\|" is Markdown's "|" in a table).
std::set<std::string> ReadmeKeys() {
    std::set<std::string> keys;
    bool inSection = false;
    for (const std::string& line : LinesOf(Docs + "README.md")) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Keys";
        if (!inSection || line.rfind("| ", 0) != 0 || line.rfind("| Key |", 0) == 0) continue;
        std::string cell = line.substr(2, line.find(" |", 2) - 2);
        for (size_t at; (at = cell.find("\\|")) != std::string::npos;) cell.erase(at, 1);
        std::string capital = " (capital)";
        for (size_t at; (at = cell.find(capital)) != std::string::npos;)
            cell.erase(at, capital.size());
        for (const char* separator : {" or ", ", "})
            for (size_t at; (at = cell.find(separator)) != std::string::npos;)
                cell.replace(at, strlen(separator), "\n");
        std::istringstream names(cell);
        for (std::string name; std::getline(names, name);) keys.insert(Sjis(name));
    }
    return keys;
}

TEST(CommandTable, HelpWordsSayNothingExactlyWhereAViewDoesNothing) {
    CommandTable table = Commands();
    for (int k = 0; k < table.count; ++k) {
        const Command& command = table.rows[k];
        SCOPED_TRACE(command.name);
        EXPECT_EQ(FindCommand(command.code), &command) << "a code in two rows";
        for (int view = 0; view < ViewCount; ++view)
            EXPECT_EQ(command.words[view] == nullptr, command.carryOut[view] == nullptr) << view;
    }
}

TEST(CommandTable, TheReferenceAndTheManualPageListEveryCodeAndNoOther) {
    EXPECT_EQ(ReferenceCodes(), TableCodes()) << "doc/reference.md";
    EXPECT_EQ(ManualCodes(), TableCodes()) << "doc/quv.1";
}

TEST(CommandTable, TheReadmeNamesEveryKeyOfTheShippedKeyMap) {
    TheKeyMap = {};
    ASSERT_EQ(ReadKeyMap(QUV_DATA "/quv"), 0);
    std::set<std::string> shipped;
    for (const KeyView& view : TheKeyMap.views)
        for (int k = 0; k < view.count; ++k) {
            char name[16];
            NameKey(view.pairs[k].key, name);
            shipped.insert(name);
            EXPECT_NE(FindCommand(view.pairs[k].command), nullptr)
                << name << " gives " << int{view.pairs[k].command} << ", which is no command";
        }
    EXPECT_EQ(ReadmeKeys(), shipped);
}

}  // namespace
