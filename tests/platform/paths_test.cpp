// The shared file-name routines under the Linux path rules.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_files.h"

namespace {

// The extension starts at the last dot of the last path component, unless that dot is the
// component's first character. So "./logs/0101" has no extension and gains ".QUV", ".hidden" is
// kept whole, and "x/.a.b.c" loses only ".c". A bare trailing dot, as in "LOG.", counts as an
// empty extension and is not doubled.
TEST(ReplaceExtension, LooksOnlyInTheFilePart) {
    struct {
        const char* name;
        const char* extension;
        const char* result;
    } cases[] = {
        {"./logs/0101", "QUV", "./logs/0101.QUV"},
        {"/home/u/.local/bin/quv", "CFG", "/home/u/.local/bin/quv.CFG"},
        {".hidden", "QUV", ".hidden.QUV"},
        {"logs/.hidden", "QUV", "logs/.hidden.QUV"},
        {"LOG", "QUV", "LOG.QUV"},
        {"A.B", "QUV", "A.QUV"},
        {"/a.b/LOG", "QUV", "/a.b/LOG.QUV"},
        {"x/quv.EXE", "KEY", "x/quv.KEY"},
        {"x/.a.b.c", "PAD", "x/.a.b.PAD"},
        {"LOG.", "QUV", "LOG.QUV"},
    };
    for (const auto& c : cases) {
        // The name is changed in place, so each literal is first copied into a writable buffer
        // with room for a longer result.
        char name[FileNameSize];
        strcpy(name, c.name);
        ASSERT_EQ(ReplaceExtension(name, sizeof name, c.extension), 0) << c.name;
        EXPECT_STREQ(name, c.result) << c.name;
    }
}

// "LOG.QUV" is 7 characters and needs 8 bytes with its terminator. A size of 7 must be refused
// with the name left as it was; 8 fits exactly.
TEST(ReplaceExtension, RefusesAResultThatDoesNotFit) {
    char name[8] = "LOG";
    EXPECT_EQ(ReplaceExtension(name, 7, "QUV"), -1);
    EXPECT_STREQ(name, "LOG");
    EXPECT_EQ(ReplaceExtension(name, 8, "QUV"), 0);
    EXPECT_STREQ(name, "LOG.QUV");
}

// Only the last component of the path is kept, so "logs/0101.LOG" placed in "/maps" gives
// "/maps/0101.LOG". A directory that already ends in a slash, the root included, gets no second
// one.
TEST(PlaceInDirectory, JoinsWithOneSlash) {
    struct {
        const char* directory;
        const char* path;
        const char* result;
    } cases[] = {
        {"/maps/", "0101.LOG", "/maps/0101.LOG"},
        {"/maps", "logs/0101.LOG", "/maps/0101.LOG"},
        {"/", "/var/log/x", "/x"},
        {"maps", "x", "maps/x"},
    };
    for (const auto& c : cases) {
        char destination[FileNameSize];
        ASSERT_EQ(PlaceInDirectory(destination, sizeof destination, c.directory, c.path), 0);
        EXPECT_STREQ(destination, c.result);
    }
    // "/maps/0101.LOG" needs 15 bytes with its terminator and is refused; "/maps/010" needs
    // exactly 10 and fits.
    char small[10];
    EXPECT_EQ(PlaceInDirectory(small, sizeof small, "/maps", "0101.LOG"), -1);
    EXPECT_EQ(PlaceInDirectory(small, sizeof small, "/maps", "010"), 0);
    EXPECT_STREQ(small, "/maps/010");
}

}  // namespace

namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    std::string name;
    // Tells an unset variable from one set to the empty string, since `old` is empty in both cases
    // and the destructor must restore them differently.
    bool had;
    std::string old;
    // Members are initialised in the order they are declared, so `had` is known before `old` uses
    // it, and the old value is copied before setenv can replace it. A null value removes the
    // variable for the scope.
    ScopedEnv(const char* n, const char* value)
        : name(n), had(getenv(n) != nullptr), old(had ? getenv(n) : "") {
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// Takes over the file and closes it, so a call can wrap OpenProgramFile directly. A null file or
// an empty one gives "", and a line keeps its line feed, which is why the expected texts end in
// "\n".
std::string FirstLine(FILE* file) {
    char line[64] = "";
    if (file) {
        if (!fgets(line, sizeof line, file)) line[0] = '\0';
        fclose(file);
    }
    return line;
}

}  // namespace

// Each file is looked for on its own: the user's copy first, then the one
// beside the program; XDG_CONFIG_HOME unset, empty or relative means ~/.config.
// A user's copy that cannot be read is said so and not passed over, and only
// regular files are read: a FIFO or a link to a device never hangs quv.
TEST(OpenProgramFileTest, UsersOwnFileComesFirst) {
    // The process number in the name keeps test runs going on at the same time out of each other's
    // directories.
    std::string root =
        std::filesystem::temp_directory_path() / ("quvpaths" + std::to_string(getpid()));
    std::filesystem::create_directories(root + "/bin");
    std::filesystem::create_directories(root + "/xdg/quv");
    std::filesystem::create_directories(root + "/home/.config/quv");
    auto write = [](const std::string& path, const char* text) { std::ofstream(path) << text; };
    write(root + "/bin/quv.CFG", "beside\n");
    write(root + "/bin/quv.KEY", "beside\n");
    write(root + "/xdg/quv/quv.KEY", "xdg\n");
    write(root + "/home/.config/quv/quv.KEY", "home\n");
    // HP and PTO each have a readable copy beside the program, so falling through to it would
    // return a file where the test expects null.
    std::filesystem::create_directories(root + "/xdg/quv/quv.HP");  // a directory: not a file
    write(root + "/bin/quv.HP", "beside\n");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_EQ(mkfifo((root + "/xdg/quv/quv.PTO").c_str(), 0600), 0);
    write(root + "/bin/quv.PTO", "beside\n");
    std::filesystem::create_symlink("/dev/zero", root + "/bin/quv.SET");
    std::string program = root + "/bin/quv";
    ScopedEnv home("HOME", (root + "/home").c_str());
    {
        // Limited to this block, so that the loop below sets the variable afresh for each of its
        // cases.
        ScopedEnv xdg("XDG_CONFIG_HOME", (root + "/xdg").c_str());
        EXPECT_EQ(FirstLine(OpenProgramFile(program.c_str(), "KEY")), "xdg\n");
        EXPECT_EQ(FirstLine(OpenProgramFile(program.c_str(), "CFG")), "beside\n");
        // The three refusals are captured together and compared as one text, so each must print
        // exactly one line, in the order of the calls.
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenProgramFile(program.c_str(), "HP"), nullptr);
        EXPECT_EQ(OpenProgramFile(program.c_str(), "PTO"), nullptr);
        EXPECT_EQ(OpenProgramFile(program.c_str(), "SET"), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "quv: " + root + "/xdg/quv/quv.HP: cannot be read: " + strerror(EISDIR) + "\n" +
                      "quv: " + root + "/xdg/quv/quv.PTO: cannot be read: not a regular file\n" +
                      "quv: " + root + "/bin/quv.SET: cannot be read: not a regular file\n");
        EXPECT_EQ(OpenProgramFile(program.c_str(), "NONE"), nullptr);
    }
    // The cast gives the list one element type, const char*; a bare nullptr beside string literals
    // would not compile. ScopedEnv takes the null as a request to unset the variable.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv unset("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(FirstLine(OpenProgramFile(program.c_str(), "KEY")), "home\n")
            << (xdg ? xdg : "unset");
    }
    std::filesystem::remove_all(root);
}

// The places in their order: a file in an earlier place hides the later ones,
// and a file found nowhere is named with every place on standard error.
TEST(OpenProgramFileTest, LooksInEveryPlaceInItsOrder) {
    // QUV_DATA_DIR is fixed when the test is built and cannot be redirected through the
    // environment. A key map installed there would still be found after the test has removed all
    // its own.
    if (std::filesystem::exists(QUV_DATA_DIR "/quv.KEY"))
        GTEST_SKIP() << "an installed " QUV_DATA_DIR "/quv.KEY would be found";
    test_files::TempDir root;
    std::string program = root / "prefix/bin/quv";
    std::string data = root / "prefix/bin/" QUV_DATA_FROM_BIN;
    // Listed in the order of the search: the user's directory, the two absolute entries of
    // XDG_CONFIG_DIRS, the program's own directory, then the data directory reached from it.
    const std::string places[] = {root / "home/quv", root / "sys1/quv", root / "sys2/quv",
                                  root / "prefix/bin", data};
    for (const std::string& place : places) {
        std::filesystem::create_directories(place);
        // Each file holds the name of its own directory, so the line read back tells which place
        // was used.
        test_files::WriteFile(place + "/quv.KEY", place + "\n");
    }
    std::filesystem::create_directories(root / "relative/quv");
    ScopedEnv home("XDG_CONFIG_HOME", (root / "home").c_str());
    // The relative entry in the middle must be skipped without ending the search: sys2 after it is
    // still expected to be found.
    std::string dirs = root / "sys1:relative:" + root / "sys2";
    ScopedEnv system("XDG_CONFIG_DIRS", dirs.c_str());
    // Each pass finds the first place still holding a file and then deletes that file, so the next
    // pass must move on to the next place.
    for (const std::string& place : places) {
        EXPECT_EQ(FirstLine(OpenProgramFile(program.c_str(), "KEY")), place + "\n");
        EXPECT_TRUE(IsProgramFile((place + "/quv.KEY").c_str(), program.c_str(), "KEY"));
        std::filesystem::remove(place + "/quv.KEY");
    }
    EXPECT_FALSE(IsProgramFile((root / "relative/quv/quv.KEY").c_str(), program.c_str(), "KEY"));

    // Both streams are captured because the failure is split: the caller's text goes to standard
    // output, the list of places to standard error.
    test_files::CapturedStdout err(STDERR_FILENO);
    test_files::CapturedStdout out;
    EXPECT_EQ(OpenProgramFile(program.c_str(), "KEY", "no key map"), nullptr);
    EXPECT_EQ(out.Take(), "no key map\n");
    std::string expected = "quv: quv.KEY: not found in ";
    // The message gives the places in resolved form, so the expected paths are resolved too. The
    // relative entry must not appear among them.
    for (const std::string& place : places)
        expected += std::filesystem::weakly_canonical(place).string() + ", ";
    expected += QUV_DATA_DIR "\n";
    EXPECT_EQ(err.Take(), expected);

    // Something there that cannot be read is named with the reason instead.
    std::filesystem::create_directories(root / "sys2/quv/quv.KEY");
    test_files::CapturedStdout again(STDERR_FILENO);
    test_files::CapturedStdout quiet;
    EXPECT_EQ(OpenProgramFile(program.c_str(), "KEY", "no key map"), nullptr);
    // Takes the caller's text off standard output without comparing it; only the reason on
    // standard error matters here.
    quiet.Take();
    EXPECT_EQ(again.Take(),
              "quv: " + root / "sys2/quv/quv.KEY" + ": cannot be read: " + strerror(EISDIR) + "\n");
}

// Without /proc the program's path comes from the command: a path as it
// stands, else the first executable file of that name along PATH.
TEST(CommandPath, FollowsThePathWhereTheCommandHasNoSlash) {
    test_files::TempDir root;
    for (const char* dir : {"a", "b", "c"}) std::filesystem::create_directories(root / dir);
    test_files::WriteFile(root / "a/quv", "not executable");
    // Only this copy is given the execute bit; the one in a/ has the right name but must not be
    // chosen.
    test_files::WriteFile(root / "b/quv", "#!/bin/sh\n");
    chmod((root / "b/quv").c_str(), 0755);
    std::filesystem::create_directories(root / "c/quv");  // a directory is no program
    // The entries before b/ each fail in a different way: a missing directory, a file that is not
    // executable, and a directory bearing the program's name.
    std::string dirs = root / "none:" + root / "a:" + root / "c:" + root / "b";
    // A command found nowhere along the path comes back as given. One with a slash ignores the
    // path and is resolved, "b/../b/quv" to "b/quv", unless it does not exist, when it stays as it
    // stands.
    struct {
        std::string command;
        std::string path;
        std::string expected;
    } cases[] = {
        {"quv", dirs, root / "b/quv"},
        {"quv", root / "a", "quv"},
        {"quv", "", "quv"},
        {root / "b/../b/quv", dirs, root / "b/quv"},
        {"./missing/quv", dirs, "./missing/quv"},
    };
    for (const auto& c : cases) {
        char path[FileNameSize];
        CommandPath(c.command.c_str(), c.path.c_str(), path);
        EXPECT_EQ(std::string(path), c.expected) << c.command << " along " << c.path;
    }
    // An empty entry of PATH is the current directory.
    char here[FileNameSize];
    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir((root / "b").c_str()), 0);
    char path[FileNameSize];
    // The trailing colon makes the empty entry. The file in a/ is passed over, so quv is found in
    // the current directory, b/, and must come back as an absolute path.
    CommandPath("quv", (root / "a:").c_str(), path);
    EXPECT_EQ(std::string(path), root / "b/quv");
    ASSERT_EQ(chdir(here), 0);
}
