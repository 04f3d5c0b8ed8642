// File-name routines; see file_names.h for the Linux rules they follow.
#include "frame/file_names.h"

#include <cstring>

#include "settings/settings.h"

char ProgramPath[FileNameSize] = "";

namespace {

// The file-name part of a path: everything after its last "/".
const char* FilePart(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

int ReplaceExtension(char* name, size_t capacity, const char* extension) {
    const char* file = FilePart(name);
    const char* dot = strrchr(file, '.');
    // A dot that opens the file name belongs to the stem, so ".log" becomes ".log.QUV" while
    // "talk.log" becomes "talk.QUV".
    size_t stem = dot && dot != file ? static_cast<size_t>(dot - name) : strlen(name);
    // Stem, dot, extension and terminator must all fit: "talk" with "QUV" needs 4 + 1 + 3 + 1 = 9
    // bytes. On -1 the name is unchanged.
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
    // The slash is counted only when the directory lacks one: "/maps" and "talk.log" need 5 + 1 +
    // 8 + 1 = 15 bytes.
    size_t needed = n + (slash ? 0 : 1) + strlen(file) + 1;
    snprintf(destination, capacity, "%s%s%s", directory, slash ? "" : "/", file);
    // On -1 the destination already holds the path cut to capacity, so it must not be used.
    return needed > capacity ? -1 : 0;
}

int MakeMapFileName(char* destination, const char* logPath) {
    if (TheSettings.MapDirectory[0] != '\0') {
        if (PlaceInDirectory(destination, FileNameSize, TheSettings.MapDirectory, logPath) != 0)
            return -1;
    } else {
        if (strlen(logPath) >= FileNameSize) return -1;
        strcpy(destination, logPath);
    }
    // The extension may be longer than the one it replaces, so this can fail although the copy
    // fitted.
    return ReplaceExtension(destination, FileNameSize, "QUV");
}

int NameWithExtension(char* destination, const char* path, const char* extension) {
    if (strlen(path) >= FileNameSize) return -1;
    strcpy(destination, path);
    return ReplaceExtension(destination, FileNameSize, extension);
}
