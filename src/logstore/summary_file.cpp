// The summary file; see summary_file.h.
#include "logstore/summary_file.h"

#include <cstring>

#include "platform/paths.h"

namespace {

// The array is nine bytes long with its terminator, so copies and offsets go by MagicBytes, which
// leaves the terminator out of the file.
constexpr char Magic[] = "QUVSUMM1";
constexpr size_t MagicBytes = 8;
/// The numbers: two identities of four, then the four counts.
constexpr size_t Numbers = 12;
// The hash begins at 8 + 12 * 8 + 2 * 8 = 120, which makes the whole file 128 bytes.
constexpr size_t HashAt = MagicBytes + Numbers * 8 + 2 * DateBytes;
constexpr size_t SummaryBytes = HashAt + 8;

// Shifting keeps the file the same whatever the machine's byte order: 0x0102 becomes 02 01 and six
// zero bytes.
void Put(uint64_t value, uint8_t* at) {
    for (int k = 0; k < 8; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

// Undoes Put by starting from the highest byte, at[7].
uint64_t Get(const uint8_t* at) {
    uint64_t value = 0;
    for (int k = 7; k >= 0; --k) value = value << 8 | at[k];
    return value;
}

// The product wraps modulo 2^64. Another order of the two steps or another constant would make
// LoadSummaryFile refuse the files already written.
uint64_t Hash(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t k = 0; k < size; ++k) hash = (hash ^ bytes[k]) * 0x100000001b3ull;
    return hash;
}

void PutIdentity(const FileIdentity& identity, uint8_t* at) {
    Put(identity.device, at);
    Put(identity.inode, at + 8);
    Put(identity.size, at + 16);
    Put(static_cast<uint64_t>(identity.modifiedNs), at + 24);
}

/// The file's bytes for `summary` of `log` and `map`.
void Compose(const FileIdentity& log, const FileIdentity& map, const LogSummary& summary,
             uint8_t* bytes) {
    // Dates shorter than DateBytes rely on these zeros as their padding, and without them the hash
    // would cover indeterminate bytes.
    memset(bytes, 0, SummaryBytes);
    memcpy(bytes, Magic, MagicBytes);
    PutIdentity(log, bytes + MagicBytes);
    PutIdentity(map, bytes + MagicBytes + 32);
    const uint32_t counts[] = {summary.entries, summary.messages, summary.unread, summary.marked};
    for (int k = 0; k < 4; ++k) Put(counts[k], bytes + MagicBytes + 64 + 8 * k);
    uint8_t* dates = bytes + MagicBytes + Numbers * 8;
    memcpy(dates, summary.firstDate, strnlen(summary.firstDate, DateBytes));
    memcpy(dates + DateBytes, summary.lastDate, strnlen(summary.lastDate, DateBytes));
    // Comes last because it covers all 120 bytes filled in above.
    Put(Hash(bytes, HashAt), bytes + HashAt);
}

// `date` needs DateBytes + 1 bytes, since a full date has no terminator in the file.
void TakeDate(const uint8_t* at, char* date) {
    memcpy(date, at, DateBytes);
    date[DateBytes] = '\0';
}

}  // namespace

int MakeSummaryFileName(char* destination, const char* mapName) {
    return NameWithExtension(destination, mapName, "QUS");
}

// The identities are checked by composing the file this summary would be:
// every byte before the counts must be the same.
bool LoadSummaryFile(const char* name, const FileIdentity& log, const FileIdentity& map,
                     LogSummary* summary) {
    // The spare byte lets a longer file show as a count other than SummaryBytes.
    uint8_t bytes[SummaryBytes + 1];
    if (ReadCacheFile(name, bytes, sizeof bytes) != static_cast<long>(SummaryBytes)) return false;
    if (Get(bytes + HashAt) != Hash(bytes, HashAt)) return false;
    uint8_t expected[SummaryBytes];
    // An empty summary will do, as only the first 72 bytes are compared and the counts begin right
    // after them.
    Compose(log, map, LogSummary{}, expected);
    if (memcmp(bytes, expected, MagicBytes + 64) != 0) return false;
    const uint8_t* counts = bytes + MagicBytes + 64;
    LogSummary loaded{};
    loaded.entries = static_cast<uint32_t>(Get(counts));
    loaded.messages = static_cast<uint32_t>(Get(counts + 8));
    loaded.unread = static_cast<uint32_t>(Get(counts + 16));
    loaded.marked = static_cast<uint32_t>(Get(counts + 24));
    TakeDate(counts + 32, loaded.firstDate);
    TakeDate(counts + 32 + DateBytes, loaded.lastDate);
    *summary = loaded;
    return true;
}

int16_t SaveSummaryFile(const char* name, const FileIdentity& log, const FileIdentity& map,
                        const LogSummary& summary) {
    uint8_t bytes[SummaryBytes];
    Compose(log, map, summary, bytes);
    return WriteCacheFile(name, bytes, sizeof bytes) == 0 ? 0 : -1;
}
