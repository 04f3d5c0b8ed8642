// File-name routines; see paths.h for the Linux rules they follow.
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "text/encoding.h"

char ProgramPath[FileNameSize] = "";

namespace {

/// Copies `text` into `path` of FileNameSize bytes, cut to fit.
void CopyPath(char* path, const char* text) { snprintf(path, FileNameSize, "%s", text); }

/// The real path of `name` into `path` when it is an executable regular file.
bool ExecutableAt(const char* name, char* path) {
    struct stat status;
    if (stat(name, &status) != 0 || !S_ISREG(status.st_mode) || access(name, X_OK) != 0)
        return false;
    return realpath(name, path) != nullptr;
}

}  // namespace

void CommandPath(const char* argv0, const char* searchPath, char* path) {
    const char* command = argv0 ? argv0 : "";
    if (strchr(command, '/') != nullptr) {
        if (realpath(command, path) == nullptr) CopyPath(path, command);
        return;
    }
    const char* entry = searchPath && command[0] != '\0' ? searchPath : nullptr;
    while (entry != nullptr) {
        const char* end = strchr(entry, ':');
        int length = static_cast<int>(end ? end - entry : strlen(entry));
        char candidate[FileNameSize];
        int n = snprintf(candidate, sizeof candidate, "%.*s%s%s", length, entry,
                         length > 0 ? "/" : "", command);
        if (n > 0 && static_cast<size_t>(n) < sizeof candidate && ExecutableAt(candidate, path))
            return;
        entry = end ? end + 1 : nullptr;
    }
    CopyPath(path, command);
}

void FindProgramPath(const char* argv0, char* path) {
#if !QUV_PORTABLE
    ssize_t n = readlink("/proc/self/exe", path, FileNameSize - 1);
    if (n > 0) {
        path[n] = '\0';
        return;
    }
#endif
    CommandPath(argv0, getenv("PATH"), path);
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

/// The places of one of the program's files, walked in their order.
struct FilePlaces {
    const char* programPath;  ///< the program the files are named after
    const char* extension;    ///< the file's extension
    int step;                 ///< the kind of place to look at next
    const char* configDirs;   ///< the rest of $XDG_CONFIG_DIRS while step 1 walks it
    bool dataDirReached;      ///< the data directory reached from the program is the configured one
};

/// The system's configuration directories when $XDG_CONFIG_DIRS names none.
constexpr char DefaultConfigDirs[] = "/etc/xdg";

/// `directory` (its first `length` bytes), "/" and the program's file name
/// with the extension, into `name`; false when it does not fit.
bool NameIn(const FilePlaces& places, const char* directory, int length, char* name) {
    int n =
        snprintf(name, FileNameSize, "%.*s/%s", length, directory, FilePart(places.programPath));
    return n > 0 && static_cast<size_t>(n) < FileNameSize &&
           ReplaceExtension(name, FileNameSize, places.extension) == 0;
}

/// The next entry of $XDG_CONFIG_DIRS with "/quv"; only absolute ones count.
bool NextConfigDir(FilePlaces& places, char* name) {
    while (places.configDirs != nullptr) {
        const char* entry = places.configDirs;
        const char* end = strchr(entry, ':');
        int length = static_cast<int>(end ? end - entry : strlen(entry));
        places.configDirs = end ? end + 1 : nullptr;
        char directory[FileNameSize];
        int n = snprintf(directory, sizeof directory, "%.*s/quv", length, entry);
        if (entry[0] == '/' && n > 0 && static_cast<size_t>(n) < sizeof directory &&
            NameIn(places, directory, n, name))
            return true;
    }
    return false;
}

/// The program's directory joined with `relative`, into `name`; the
/// directory's real path when it exists.
bool NameFromProgram(FilePlaces& places, const char* relative, char* name) {
    char directory[FileNameSize];
    const char* file = FilePart(places.programPath);
    int n = snprintf(directory, sizeof directory, "%.*s%s",
                     static_cast<int>(file - places.programPath), places.programPath, relative);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof directory) return false;
    char real[FileNameSize];
    if (realpath(directory, real) != nullptr) {
        places.dataDirReached = strcmp(real, QUV_DATA_DIR) == 0;
        snprintf(directory, sizeof directory, "%s", real);
    }
    return NameIn(places, directory, static_cast<int>(strlen(directory)), name);
}

/// The next place of the file into `name` (FileNameSize bytes); false after the last.
bool NextPlace(FilePlaces& places, char* name) {
    for (;;) {
        switch (places.step) {
            case 0: {
                ++places.step;
                const char* dirs = getenv("XDG_CONFIG_DIRS");
                places.configDirs = dirs && dirs[0] != '\0' ? dirs : DefaultConfigDirs;
                if (UserFileName(name, places.programPath, places.extension) == 0) return true;
                break;
            }
            case 1:
                if (NextConfigDir(places, name)) return true;
                ++places.step;
                break;
            case 2:
                ++places.step;
                if (NameWithExtension(name, places.programPath, places.extension) == 0) return true;
                break;
            case 3:
                ++places.step;
                if (NameFromProgram(places, QUV_DATA_FROM_BIN, name)) return true;
                break;
            case 4:
                ++places.step;
                if (!places.dataDirReached &&
                    NameIn(places, QUV_DATA_DIR, static_cast<int>(strlen(QUV_DATA_DIR)), name))
                    return true;
                break;
            default: return false;
        }
    }
}

/// Why `name` could not be opened: 0 when there is nothing there.
int WhyNotOpened(const char* name) {
    struct stat status;
    if (stat(name, &status) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    return access(name, R_OK) != 0 ? errno : EIO;
}

/// The "quv: " line for a file found in none of its places: the first place
/// that holds something unreadable and why, or the file and every place.
void ReportMissingFile(const char* programPath, const char* extension) {
    FilePlaces places{programPath, extension, 0, nullptr, false};
    char name[FileNameSize];
    char text[4 * FileNameSize] = "not found in ";
    size_t used = strlen(text);
    const char* separator = "";
    while (NextPlace(places, name)) {
        if (int error = WhyNotOpened(name)) {
            ReportFileFailure(name, "cannot be read", error);
            return;
        }
        int directory = static_cast<int>(FilePart(name) - name) - 1;
        int n = snprintf(text + used, sizeof text - used, "%s%.*s", separator,
                         directory > 0 ? directory : 1, directory >= 0 ? name : ".");
        if (n < 0 || static_cast<size_t>(n) >= sizeof text - used) break;
        used += static_cast<size_t>(n);
        separator = ", ";
    }
    char file[FileNameSize];
    if (NameWithExtension(file, FilePart(programPath), extension) == 0)
        ReportFileFailure(file, text, 0);
}

// The file as quv reads it: a UTF-8 file (as editors save one today) is
// decoded into an unnamed temporary file, so that every reader of it, the
// line reader and the templates' raw lines alike, sees Shift-JIS, and a line
// of 80 columns stays one line. Should no temporary file be had, the file
// is read as it stands.
FILE* InShiftJis(FILE* file) {
    if (!IsUtf8Beyond7Bit(file)) return file;
    FILE* decoded = tmpfile();
    if (!decoded) return file;
    if (!DecodeStream(file, Encoding::Utf8, decoded) || fflush(decoded) != 0) {
        fclose(decoded);
        rewind(file);
        return file;
    }
    fclose(file);
    rewind(decoded);
    return decoded;
}

}  // namespace

FILE* OpenProgramFile(const char* programPath, const char* extension, const char* message,
                      const char* nameEnd) {
    FilePlaces places{programPath, extension, 0, nullptr, false};
    char name[FileNameSize];
    int error = 0;
    while (NextPlace(places, name)) {
        struct stat status;
        if (lstat(name, &status) != 0) continue;  // nothing there: the next place
        if (FILE* file = OpenRegularFile(name, Links::Follow)) return InShiftJis(file);
        // Something that cannot be read is not passed over: quv would go on
        // without the user's own settings and never say so.
        error = errno;
        ReportFileFailure(name, "cannot be read", error);
        break;
    }
    if (message == nullptr) return nullptr;
    PutText(message);
    if (nameEnd != nullptr && NameWithExtension(name, programPath, extension) == 0) {
        PutName(name);
        PutText(nameEnd);
    }
    EndLine();
    if (error == 0) ReportMissingFile(programPath, extension);
    return nullptr;
}

bool IsProgramFile(const char* name, const char* programPath, const char* extension) {
    FilePlaces places{programPath, extension, 0, nullptr, false};
    char place[FileNameSize];
    while (NextPlace(places, place))
        if (SameFile(name, place)) return true;
    return false;
}

bool NamesQuvsOwnFile(const char* name, const char* logName, const char* mapName) {
    if (logName != nullptr && SameFile(name, logName)) return true;
    if (mapName != nullptr && SameFile(name, mapName)) return true;
    if (SameFile(name, ProgramPath)) return true;
    static const char* const OwnFiles[] = {"CFG", "KEY", "PTO", "HP"};
    for (const char* extension : OwnFiles)
        if (IsProgramFile(name, ProgramPath, extension)) return true;
    return false;
}
