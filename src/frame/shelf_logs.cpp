// The logs of a shelf; see shelf_logs.h.
#include "frame/shelf_logs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frame/texts.h"
#include "platform/archive.h"
#include "platform/console.h"
#include "platform/memory.h"

namespace {

/// One pass over the arguments: the first counts, the second fills the block.
struct Gathering {
    ShelfRow* rows;         ///< the rows; null while counting
    int32_t capacity;       ///< rows the block has room for
    int32_t count;          ///< logs taken (or counted)
    char* paths;            ///< where the paths go
    size_t pathBytes;       ///< room for them
    size_t used;            ///< bytes of paths taken (or counted)
    const char* directory;  ///< the directory being listed; null for an argument
};

bool EndsWith(const char* name, const char* tail) {
    size_t length = strlen(name);
    size_t tailLength = strlen(tail);
    return length > tailLength && memcmp(name + length - tailLength, tail, tailLength) == 0;
}

// The path is `directory`/`name`, or `name` alone. A directory that grew
// between the passes gives no more than the block holds.
void Take(Gathering& g, const char* name) {
    const char* directory = g.directory ? g.directory : "";
    size_t dirLength = strlen(directory);
    bool slash = dirLength > 0 && directory[dirLength - 1] != '/';
    size_t bytes = dirLength + (slash ? 1 : 0) + strlen(name) + 1;
    if (g.rows != nullptr) {
        if (g.count == g.capacity || g.used + bytes > g.pathBytes) return;
        char* path = g.paths + g.used;
        memcpy(path, directory, dirLength);
        if (slash) path[dirLength] = '/';
        strcpy(path + dirLength + (slash ? 1 : 0), name);
        g.rows[g.count] = ShelfRow{path, LogState::Known, nullptr, 0, {}};
    }
    ++g.count;
    g.used += bytes;
}

void TakeListed(void* context, const char* name) {
    if (EndsWith(name, ".LOG") || EndsWith(name, ".log"))
        Take(*static_cast<Gathering*>(context), name);
}

void Pass(Gathering& g, int argc, char** argv, int logIndex) {
    for (int k = logIndex; k < argc; ++k) {
        if (!IsDirectory(argv[k])) {
            g.directory = nullptr;
            Take(g, argv[k]);
            continue;
        }
        g.directory = argv[k];
        // Said once, while counting.
        if (ListRegularFiles(argv[k], TakeListed, &g) != 0 && g.rows == nullptr)
            ReportFileFailure(argv[k], "the directory cannot be read", errno);
    }
}

bool ByPath(const ShelfRow& a, const ShelfRow& b) { return strcmp(a.path, b.path) < 0; }

void SortAndUnite(Shelf& shelf) {
    std::sort(shelf.rows, shelf.rows + shelf.count, ByPath);
    int32_t kept = 0;
    for (int32_t k = 0; k < shelf.count; ++k)
        if (kept == 0 || strcmp(shelf.rows[kept - 1].path, shelf.rows[k].path) != 0)
            shelf.rows[kept++] = shelf.rows[k];
    shelf.count = kept;
}

}  // namespace

bool WantsShelf(int argc, char** argv, int logIndex) {
    return argc - logIndex > 1 || (logIndex < argc && IsDirectory(argv[logIndex]));
}

int16_t GatherLogs(ShelfTable& table, int argc, char** argv, int logIndex) {
    table = ShelfTable{};
    Gathering counted{};
    Pass(counted, argc, argv, logIndex);
    if (counted.count == 0) {
        ReportFailure("no log to show: the directories named hold no .LOG or .log file");
        return -1;
    }
    size_t rowBytes = static_cast<size_t>(counted.count) * sizeof(ShelfRow);
    uint64_t paragraphs = (rowBytes + counted.used + ParagraphBytes - 1) / ParagraphBytes;
    table.block =
        paragraphs <= UINT32_MAX ? AllocateParagraphs(static_cast<uint32_t>(paragraphs)) : nullptr;
    if (table.block == nullptr) {
        PutLine(NotEnoughMemoryText);
        return -1;
    }
    table.paragraphs = static_cast<uint32_t>(paragraphs);
    Gathering filled{};
    filled.rows = reinterpret_cast<ShelfRow*>(table.block);
    filled.capacity = counted.count;
    filled.paths = reinterpret_cast<char*>(table.block + rowBytes);
    filled.pathBytes = counted.used;
    Pass(filled, argc, argv, logIndex);
    table.shelf.rows = filled.rows;
    table.shelf.count = filled.count;
    SortAndUnite(table.shelf);
    if (table.shelf.count > 0) return 0;
    ReportFailure("no log to show: the logs went while they were listed");  // all removed meanwhile
    GiveBackLogs(table);
    return -1;
}

void GiveBackLogs(ShelfTable& table) {
    FreeParagraphs(table.block, table.paragraphs);
    table = ShelfTable{};
}
