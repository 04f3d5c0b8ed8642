// Jumps; see jumps.h.
//
// A comment names the message it answers only by number, in its second line
// ("(03)   96/03/06 23:02   21へのコメント"), and numbers start again in every
// forum and room, so the answered message is the nearest forum message of that
// number and room, looked for first before the comment and then after it,
// never past a move to another area.
#include "browser/jumps.h"

#include <cstdio>
#include <cstring>

#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "browser/texts.h"
#include "text/line_reader.h"
#include "text/text.h"

namespace {

/// What a forum message's first two lines say about it.
struct MessageLines {
    int32_t number;   ///< the message's number
    int16_t room;     ///< the room its second line names, 0 for none
    int32_t answers;  ///< the number it comments on, -1 when it is no comment
};

/// count as a signed number: entry numbers are compared with it.
int32_t Count(const LogMap& map) { return static_cast<int32_t>(map.count); }

constexpr uint32_t AnyMark = EntryFlag::ReplyMark | EntryFlag::BangMark | EntryFlag::AtMark;

MessageLines ReadMessageLines(LogMap& map, int32_t e) {
    MessageLines lines{0, 0, -1};
    char header[LineBufferSize];
    char second[LineBufferSize];
    SeekEntry(map, e);
    if (ReadLine(map.log, header) < 0 || ReadLine(map.log, second) < 0) return lines;
    lines.number = ReadNumber(header);
    lines.room = RoomOfSecondLine(second);
    lines.answers = CommentedNumber(second);
    return lines;
}

bool IsForumMessage(const LogMap& map, int32_t e) {
    return KindOf(map, e) == EntryKind::ForumMessage;
}

// The nearest forum message from e + step on, in steps of `step`, in room
// `room`, whose number (or, with `byAnswer`, answered number) is `wanted`.
int32_t FindMessage(LogMap& map, int32_t e, int32_t step, int16_t room, int32_t wanted,
                    bool byAnswer) {
    for (int32_t f = e + step; f > 0 && f < Count(map); f += step) {
        uint16_t kind = KindOf(map, f);
        if (step > 0 && BeginsAreaKind(kind)) return -1;
        if (kind == EntryKind::ForumMessage) {
            MessageLines lines = ReadMessageLines(map, f);
            if (lines.room == room && (byAnswer ? lines.answers : lines.number) == wanted) return f;
        }
        // Going back, an area's first entry is still in it; the one before is not.
        if (step < 0 && BeginsAreaKind(kind)) return -1;
    }
    return -1;
}

}  // namespace

void ResetJumps(JumpState& jumps) { memset(&jumps, 0, sizeof jumps); }

void ForgetBack(JumpState& jumps) { jumps.backCount = 0; }

void PushBack(JumpState& jumps, const BrowsePosition& position) {
    jumps.backNewest = (jumps.backNewest + 1) % BackDepth;
    jumps.back[jumps.backNewest] = position;
    if (jumps.backCount < BackDepth) ++jumps.backCount;
}

bool PopBack(JumpState& jumps, BrowsePosition* position) {
    if (jumps.backCount == 0) return false;
    *position = jumps.back[jumps.backNewest];
    jumps.backNewest = (jumps.backNewest + BackDepth - 1) % BackDepth;
    --jumps.backCount;
    return true;
}

void SetSearch(JumpState& jumps, const char* text, bool forward) {
    snprintf(jumps.lastText, sizeof jumps.lastText, "%s", text);
    MakePattern(jumps.pattern, jumps.lastText);
    jumps.forward = forward;
}

bool IsMessage(const LogMap& map, int32_t e) {
    if (e < 0 || e > Count(map)) return false;
    return IsMessageKind(KindOf(map, e));
}

int32_t NextUnread(const LogMap& map, int32_t e) {
    for (int32_t f = e < 0 ? 0 : e + 1; f < Count(map); ++f)
        if (IsMessage(map, f) && (map.words[f] & EntryFlag::Read) == 0) return f;
    return -1;
}

int32_t NextMarked(const LogMap& map, int32_t e, int32_t step) {
    int32_t f = e + step;
    if (step < 0 && f >= Count(map)) f = Count(map) - 1;
    for (; f >= 0 && f < Count(map); f += step)
        if ((map.words[f] & AnyMark) != 0) return f;
    return -1;
}

int32_t EntryAt(const LogMap& map, uint32_t position) {
    int32_t low = 0;
    int32_t high = Count(map) - 1;
    while (low < high) {
        int32_t middle = (low + high) / 2;
        if (map.ends[middle] > position)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

int32_t FindEntry(LogMap& map, const Pattern& pattern, int32_t e, bool forward) {
    if (map.count == 0) return -1;
    uint32_t textEnd = StartOf(map, static_cast<int32_t>(map.count));
    int64_t hit = -1;
    if (forward && e + 1 < Count(map))
        hit = SearchForward(map.log, pattern, StartOf(map, e + 1), textEnd);
    else if (!forward && e > 0)
        hit = SearchBackward(map.log, pattern, 0, e > Count(map) ? textEnd : StartOf(map, e));
    return hit < 0 ? -1 : EntryAt(map, static_cast<uint32_t>(hit));
}

int32_t CommentTarget(LogMap& map, int32_t e) {
    if (!IsForumMessage(map, e)) return -1;
    MessageLines lines = ReadMessageLines(map, e);
    if (lines.answers < 0) return -1;
    int32_t before = FindMessage(map, e, -1, lines.room, lines.answers, false);
    return before >= 0 ? before : FindMessage(map, e, 1, lines.room, lines.answers, false);
}

int32_t NextReply(LogMap& map, int32_t e) {
    if (!IsForumMessage(map, e)) return -1;
    MessageLines lines = ReadMessageLines(map, e);
    return FindMessage(map, e, 1, lines.room, lines.number, true);
}
