// The summary file: it comes back only for the files it was made from, and a
// damaged or foreign file is never taken for one.
#include "logstore/summary_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/test_files.h"

namespace {

using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;
namespace fs = std::filesystem;

// The tests pass these identities as plain values, so no real log or map has to exist and a case
// can alter one field at will.
const FileIdentity Log = {1, 20, 3000, 1234567890123456789};
const FileIdentity Map = {1, 21, 416, 1234567890999999999};

// All four counts differ, and so do the two dates, so a field that came back in another's place
// would make Same fail.
LogSummary Summary() {
    LogSummary summary{7353, 4000, 123, 45, "96/03/01", "96/03/31"};
    return summary;
}

// The dates are compared up to their terminating null, so bytes after it don't count.
bool Same(const LogSummary& a, const LogSummary& b) {
    return a.entries == b.entries && a.messages == b.messages && a.unread == b.unread &&
           a.marked == b.marked && strcmp(a.firstDate, b.firstDate) == 0 &&
           strcmp(a.lastDate, b.lastDate) == 0;
}

TEST(SummaryFile, ComesBackOnlyForTheLogAndTheMapItWasMadeFrom) {
    TempDir dir;
    const std::string name = dir / "0101.QUS";
    ASSERT_EQ(SaveSummaryFile(name.c_str(), Log, Map, Summary()), 0);
    // The mask keeps the nine read, write and execute bits, so this also fails if group or others
    // have any access.
    EXPECT_EQ((fs::status(name).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string saved = ReadFile(name);

    // Each altered copy is off by one in a single field, so that field alone has to cause the
    // refusal.
    FileIdentity grown = Log;
    grown.size += 1;
    FileIdentity replaced = Map;
    replaced.inode += 1;
    FileIdentity touched = Log;
    touched.modifiedNs += 1;
    // The rows share one file and nothing restores it between them, so those that change only an
    // identity come before those that damage the bytes. The changed byte is at offset 90, which
    // keeps the size the same but needs a summary longer than 90 bytes, as substr throws past the
    // end.
    struct {
        const char* name;
        FileIdentity log, map;
        std::function<void()> change;  ///< done to the file before it is loaded
        bool loads;
    } cases[] = {
        {"as made", Log, Map, [] {}, true},
        {"the log grew", grown, Map, [] {}, false},
        {"the log was touched", touched, Map, [] {}, false},
        {"the map was replaced", Log, replaced, [] {}, false},
        {"a byte changed", Log, Map,
         [&] { WriteFile(name, saved.substr(0, 90) + "X" + saved.substr(91)); }, false},
        {"cut short", Log, Map, [&] { WriteFile(name, saved.substr(0, saved.size() - 1)); }, false},
        {"a map file's bytes", Log, Map, [&] { WriteFile(name, std::string(saved.size(), '\0')); },
         false},
        {"a link to a summary", Log, Map,
         [&] {
             // The target holds the good bytes, so only the link can be the reason for refusal.
             // The old file goes first because create_symlink fails on an existing name.
             WriteFile(dir / "real.QUS", saved);
             fs::remove(name);
             fs::create_symlink(dir / "real.QUS", name);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        LogSummary loaded{};
        // A marker that is neither zero nor the saved 7353, so a refused load that wrote to the
        // result would show.
        loaded.entries = 99;
        EXPECT_EQ(LoadSummaryFile(name.c_str(), c.log, c.map, &loaded), c.loads);
        if (c.loads)
            EXPECT_TRUE(Same(loaded, Summary()));
        else
            EXPECT_EQ(loaded.entries, 99u) << "left as it was";
    }
    // This relies on the last row having left the name as a link.
    EXPECT_NE(SaveSummaryFile(name.c_str(), Log, Map, Summary()), 0)
        << "no link is written through";
    EXPECT_EQ(ReadFile(dir / "real.QUS"), saved);
}

TEST(SummaryFile, ADateThatIsNotThereComesBackEmpty) {
    TempDir dir;
    const std::string name = dir / "0101.QUS";
    LogSummary undated{5, 0, 0, 0, "", ""};
    ASSERT_EQ(SaveSummaryFile(name.c_str(), Log, Map, undated), 0);
    LogSummary loaded{};
    ASSERT_TRUE(LoadSummaryFile(name.c_str(), Log, Map, &loaded));
    EXPECT_TRUE(Same(loaded, undated));
}

}  // namespace
