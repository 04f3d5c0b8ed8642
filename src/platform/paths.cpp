// File-name routines; see paths.h for the Linux rules they follow.
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

char ProgramPath[FileNameSize] = "";

void FindProgramPath(const char* argv0, char* path) {
    ssize_t n = readlink("/proc/self/exe", path, FileNameSize - 1);
    if (n > 0) {
        path[n] = '\0';
        return;
    }
    strncpy(path, argv0 ? argv0 : "", FileNameSize - 1);
    path[FileNameSize - 1] = '\0';
}

const char* FilePart(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int ReplaceExtension(char* name, size_t capacity, const char* extension) {
    const char* file = FilePart(name);
    const char* dot = strrchr(file, '.');
    size_t stem = dot && dot != file ? static_cast<size_t>(dot - name) : strlen(name);
    if (stem + 1 + strlen(extension) + 1 > capacity) return -1;
    name[stem] = '.';
    strcpy(name + stem + 1, extension);
    return 0;
}

int PlaceInDirectory(char* destination, size_t capacity, const char* directory, const char* path) {
    if (capacity == 0) return -1;
    size_t n = strlen(directory);
    bool slash = n > 0 && directory[n - 1] == '/';
    const char* file = FilePart(path);
    size_t needed = n + (slash ? 0 : 1) + strlen(file) + 1;
    snprintf(destination, capacity, "%s%s%s", directory, slash ? "" : "/", file);
    return needed > capacity ? -1 : 0;
}

int NameWithExtension(char* destination, const char* path, const char* extension) {
    if (strlen(path) >= FileNameSize) return -1;
    strcpy(destination, path);
    return ReplaceExtension(destination, FileNameSize, extension);
}

int UserFileName(char* destination, const char* programPath, const char* extension) {
    char directory[FileNameSize];
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    int length;
    if (config && config[0] == '/')
        length = snprintf(directory, sizeof directory, "%s/quv", config);
    else if (home && home[0] != '\0')
        length = snprintf(directory, sizeof directory, "%s/.config/quv", home);
    else
        return -1;
    if (length < 0 || static_cast<size_t>(length) >= sizeof directory) return -1;
    if (PlaceInDirectory(destination, FileNameSize, directory, programPath) != 0) return -1;
    return ReplaceExtension(destination, FileNameSize, extension);
}

namespace {

// Opens the user's own copy `name` of a program file. A copy that is there
// but cannot be read (a directory, a FIFO, no permission) is reported and
// counts as the file itself being unreadable: falling back to the shipped
// file would hide the user's settings without a word.
FILE* OpenUsersCopy(const char* name, bool* there) {
    struct stat status;
    *there = lstat(name, &status) == 0;
    if (!*there) return nullptr;
    FILE* file = OpenRegularFile(name, Links::Follow);
    if (!file) ReportFileFailure(name, "cannot be read", errno);
    return file;
}

}  // namespace

FILE* OpenProgramFile(const char* programPath, const char* extension, const char* message,
                      const char* nameEnd) {
    char name[FileNameSize];
    bool there = false;
    FILE* file =
        UserFileName(name, programPath, extension) == 0 ? OpenUsersCopy(name, &there) : nullptr;
    if (file) return file;
    if (!there) {
        file = NameWithExtension(name, programPath, extension) == 0
                   ? OpenRegularFile(name, Links::Follow)
                   : nullptr;
        if (file) return file;
    }
    if (message != nullptr) {
        PutText(message);
        if (nameEnd != nullptr) {
            PutName(name);
            PutText(nameEnd);
        }
        EndLine();
    }
    return nullptr;
}
