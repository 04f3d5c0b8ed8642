// File-name routines; see paths.h for the Linux rules they follow.
#include "platform/paths.h"

#include <unistd.h>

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

FILE* OpenProgramFile(const char* programPath, const char* extension, const char* message,
                      const char* nameEnd) {
    char name[FileNameSize];
    FILE* file = UserFileName(name, programPath, extension) == 0 ? OpenFile(name, "rb") : nullptr;
    if (file) return file;
    file = NameWithExtension(name, programPath, extension) == 0 ? OpenFile(name, "rb") : nullptr;
    if (file == nullptr && message != nullptr) {
        PutText(message);
        if (nameEnd != nullptr) {
            PutName(name);
            PutText(nameEnd);
        }
        EndLine();
    }
    return file;
}
