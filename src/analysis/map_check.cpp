// Reading a map's boundaries back from its log; see map_check.h.
//
// A line start is found the way the analysis found it: from the last line end
// before the boundary the lines are read again, and one of them must begin
// exactly there. The byte just before the boundary is left out of that search
// because a CR there may be the first half of a CR LF that ends on the
// boundary. The shape tests are the recognisers and the classifier the
// analysis uses, without the context (area, room, numbering) that decides
// between them during a pass: a kind whose shape is missing cannot be right.
#include "analysis/map_check.h"

#include <cstdio>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "text/line_reader.h"

namespace {

/// Bytes searched back from a boundary for the line end before it.
constexpr uint32_t LineEndWindow = 4096;

/// Where the reading that reaches `position` starts: after the last LF or CR
/// before the byte at position - 1; `position` itself when none is near.
uint32_t ReadingStart(FILE* log, uint32_t position) {
    if (position < 2) return 0;
    uint32_t from = position - 1 > LineEndWindow ? position - 1 - LineEndWindow : 0;
    char window[LineEndWindow];
    fseek(log, static_cast<long>(from), SEEK_SET);
    size_t got = fread(window, 1, position - 1 - from, log);
    for (size_t k = got; k > 0; --k)
        if (window[k - 1] == '\n' || window[k - 1] == '\r') return from + static_cast<uint32_t>(k);
    return from == 0 ? 0 : position;
}

bool IsLineStart(FILE* log, uint32_t position) {
    uint32_t start = ReadingStart(log, position);
    fseek(log, static_cast<long>(start), SEEK_SET);
    ReadPosition = start;
    char line[LineBufferSize];
    while (ReadPosition < position)
        if (ReadLine(log, line) < 0) return false;
    return ReadPosition == position;
}

bool HasShape(uint16_t kind, const char* line, int16_t length) {
    switch (kind) {
        case EntryKind::RoomHeader: return MatchRoomHeader(line, length, nullptr) > 0;
        case EntryKind::ForumMessage: return MatchForumHeader(line) > 0;
        case EntryKind::MailMessage:
            return MatchMailHeader(line, length) > 0 || IsSentMailDivider(line, length) > 0;
        case EntryKind::HomePartyMessage: return MatchHomePartyHeader(line, length) > 0;
        case EntryKind::BulletinMessage: return MatchBulletinLine(line, length) > 0;
        case EntryKind::LoginNotice: return MatchLoginNotice(line, length) > 0;
        default: return ClassifyLine(line, nullptr) == kind;
    }
}

const char* FaultAt(LogMap& map, uint32_t k) {
    uint32_t position = map.ends[k];
    uint16_t kind = static_cast<uint16_t>(map.words[k] & KindMask);
    if (!IsLineStart(map.log, position)) return "an entry that does not begin on a line of the log";
    if (kind == EntryKind::EndOfLog) return nullptr;
    fseek(map.log, static_cast<long>(position), SEEK_SET);
    char line[LineBufferSize];
    int16_t length = ReadLine(map.log, line);
    bool fits = length > 0 && HasShape(kind, line, length);
    return fits ? nullptr : "an entry whose line in the log is not of its kind";
}

}  // namespace

const char* FaultAgainstLog(LogMap& map) {
    if (map.count == 0) return nullptr;
    // In 64 bits: the product of a map's last record and a sample's number
    // needs more than 32, and the last sample is the last record itself.
    uint64_t last = map.count - 1u;
    for (uint64_t j = 0; j <= SampledBoundaries + 1; ++j) {
        auto k = static_cast<uint32_t>(last * j / (SampledBoundaries + 1));
        if (const char* fault = FaultAt(map, k)) return fault;
    }
    return nullptr;
}

bool LineFollowsMap(LogMap& map) {
    if (map.count == 0) return false;
    fseek(map.log, static_cast<long>(map.ends[map.count - 1]), SEEK_SET);
    char line[LineBufferSize];
    return ReadLine(map.log, line) >= 0;
}
