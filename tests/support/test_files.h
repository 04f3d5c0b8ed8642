// Test helpers for files and messages: a temporary directory that removes
// itself, whole-file reads and writes, file times, and capturing what the
// program prints on standard output.
//
// The message service decides once per process how to write the messages.
// Capture redirects standard output to a file, so the first message of the
// process is made to go there in the C locale: then the captured bytes are
// the exact Shift-JIS of the messages even when the test binary runs in a
// terminal or in a Japanese or UTF-8 locale.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console.h"

namespace test_files {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
struct TempDir {
    std::string path;  ///< the directory, without a final "/"
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quvtestXXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    /// The path of `name` inside the directory.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The whole file, or "<missing>" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// The four bytes of a 32-bit value, least significant first, as files hold it.
inline std::string U32(uint32_t value) {
    std::string bytes;
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
    return bytes;
}

/// Sets the file's modification time to a local date and time.
inline void SetFileTime(const std::string& path, int year, int month, int day, int hour, int minute,
                        int second) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = mktime(&local);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

/// Redirects one output (standard output unless told) to a file from construction until Take().
struct CapturedStdout {
    std::FILE* file;  ///< where the output goes meanwhile
    int fd;           ///< the output redirected
    int saved;        ///< the original output
    explicit CapturedStdout(int which = STDOUT_FILENO) : file(std::tmpfile()), fd(which) {
        std::fflush(stdout);
        std::fflush(stderr);
        saved = dup(fd);
        dup2(fileno(file), fd);
    }
    /// Restores the output and gives what was printed.
    std::string Take() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(saved, fd);
        close(saved);
        std::string bytes;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
        std::fclose(file);
        file = nullptr;
        return bytes;
    }
    ~CapturedStdout() {
        if (file) Take();
    }
};

// In the C locale, whatever the environment's: a locale that shows
// Japanese would have the messages converted even into a file.
inline bool PrimeRawMessages() {
    const char* given = std::getenv("LC_ALL");
    std::string saved = given ? given : "";
    setenv("LC_ALL", "C", 1);
    CapturedStdout capture;
    PutText("");
    capture.Take();
    if (given)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    return true;
}
/// Makes the message service settle on byte-for-byte output before any test runs.
inline const bool MessagesPrimed = PrimeRawMessages();

}  // namespace test_files
