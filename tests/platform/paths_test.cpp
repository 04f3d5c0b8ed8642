// The shared file-name routines under the Linux path rules.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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
        char name[FileNameSize];
        strcpy(name, c.name);
        ASSERT_EQ(ReplaceExtension(name, sizeof name, c.extension), 0) << c.name;
        EXPECT_STREQ(name, c.result) << c.name;
    }
}

TEST(ReplaceExtension, RefusesAResultThatDoesNotFit) {
    char name[8] = "LOG";
    EXPECT_EQ(ReplaceExtension(name, 7, "QUV"), -1);
    EXPECT_STREQ(name, "LOG");
    EXPECT_EQ(ReplaceExtension(name, 8, "QUV"), 0);
    EXPECT_STREQ(name, "LOG.QUV");
}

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
    char small[10];
    EXPECT_EQ(PlaceInDirectory(small, sizeof small, "/maps", "0101.LOG"), -1);
    EXPECT_EQ(PlaceInDirectory(small, sizeof small, "/maps", "010"), 0);
    EXPECT_STREQ(small, "/maps/010");
}

}  // namespace
