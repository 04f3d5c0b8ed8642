// The header recognisers: fixed-column shape tests for the lines that open
// entries inside an area of the service.
//
// Every test makes sure that the columns it looks at lie before the line's
// terminator (a zero byte stored as the second byte of a double-byte
// character ends the line too) before it reads them, so no test reads past
// the end of its line; the length tests use the length the reader gave. The
// cheapest tests come first: the length, then the first byte (which, when it
// matches a fixed byte, is itself no terminator; StartsWith stops at the first
// byte that differs), and only then the scan for a terminator, because nearly
// every line fails at its first bytes. Numbers are taken as
// 16-bit values (their low 16 bits), so a log divided by an earlier version
// of this pass is divided the same way again, wrapped numbers included.
#include "analysis/recognisers.h"

#include <cstring>

#include "analysis/classifier.h"
#include "analysis/texts.h"
#include "text/text.h"

namespace {

bool IsBlankOrDigit(uint8_t byte) { return byte == ' ' || IsDigit(byte); }

// True when columns 0 to `column` all hold a character.
bool Holds(const char* line, int column) {
    return column >= 0 &&
           strnlen(line, static_cast<size_t>(column) + 1) > static_cast<size_t>(column);
}

bool AllDigits(const char* at, int count) {
    for (int k = 0; k < count; ++k)
        if (!IsDigit(at[k])) return false;
    return true;
}

bool AllSpaces(const char* at, int count) {
    for (int k = 0; k < count; ++k)
        if (at[k] != ' ') return false;
    return true;
}

int16_t Number16(const char* at) { return static_cast<int16_t>(ReadNumber(at)); }

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The last `c` before `end`, or null.
const char* LastBefore(const char* line, const char* end, char c) {
    for (const char* p = end; p > line;)
        if (*--p == c) return p;
    return nullptr;
}

void CopyAreaName(const char* line, int colon, char* name) {
    if (colon == 9) {
        constexpr char Patio[] = "PATIO ";
        memcpy(name, Patio, sizeof Patio);
        CopyWordBounded(name + sizeof Patio - 1, AreaNameSize - (sizeof Patio - 1), line + 10);
    } else {
        CopyWordBounded(name, AreaNameSize, line + 2);
    }
}

}  // namespace

int16_t IsMemberId(const char* at) {
    if (!IsCapital(at[0]) || !IsCapital(at[1]) || !IsCapital(at[2]) || !AllDigits(at + 3, 5))
        return 0;
    // Five digits stand there, so a fixed-length compare needs no terminator test.
    bool allZero = memcmp(at + 3, "00000", 5) == 0;
    bool allNine = memcmp(at + 3, "99999", 5) == 0;
    return allZero || allNine ? 0 : 1;
}

int16_t IsDate(const char* at) {
    if (!AllDigits(at, 2) || at[2] != '/' || !AllDigits(at + 3, 2) || at[5] != '/' ||
        !AllDigits(at + 6, 2))
        return 0;
    return InRange(Number16(at + 3), 1, 12) && InRange(Number16(at + 6), 1, 31) ? 1 : 0;
}

int16_t IsTime(const char* at) {
    if (!AllDigits(at, 2) || at[2] != ':' || !AllDigits(at + 3, 2)) return 0;
    return InRange(Number16(at), 0, 23) && InRange(Number16(at + 3), 0, 59) ? 1 : 0;
}

namespace {

// The part of each test after the first byte, out of line, so that the test
// of the first byte that nearly every line fails is inlined where it is called.
[[gnu::noinline]] int16_t RoomHeaderAfterDash(const char* line, int16_t length, char* name) {
    if (line[1] != ' ' || !Holds(line, length - 1)) return 0;
    if (!IsDate(line + length - 10) || line[length - 2] != ' ' || line[length - 1] != '-') return 0;
    const char* colonAt = strchr(line, ':');
    if (colonAt == nullptr || colonAt - line < 8) return 0;
    int colon = static_cast<int>(colonAt - line);
    const char* room = colonAt - 8;
    if (!StartsWith(room, " MES(") || !IsBlankOrDigit(room[5]) || !IsDigit(room[6]) ||
        room[7] != ')')
        return 0;
    int16_t number = Number16(colonAt - 3);
    if (!InRange(number, 1, RoomCount)) return 0;
    if (name != nullptr) CopyAreaName(line, colon, name);
    return number;
}

}  // namespace

int16_t MatchRoomHeader(const char* line, int16_t length, char* name) {
    if (line[0] != '-' || length < 20) return 0;
    return RoomHeaderAfterDash(line, length, name);
}

namespace {

[[gnu::noinline]] int16_t RoomBannerAfterFirstByte(const char* line, int16_t length) {
    if (!StartsWith(line, RoomBannerText) || !Holds(line, length - 1)) return 0;
    if (!StartsWith(line + length - 2, FullWidthDash)) return 0;
    const char* unread = LastBefore(line, line + length, ':');
    if (unread == nullptr || unread - line < 5 || !StartsWith(unread - 5, UnreadText)) return 0;
    const char* count = LastBefore(line, unread, ':');
    if (count == nullptr || count - line < 7 || !StartsWith(count - 7, MessageCountText)) return 0;
    int16_t number = Number16(line + 8);
    return InRange(number, 1, RoomCount) ? number : 0;
}

}  // namespace

int16_t MatchRoomBanner(const char* line, int16_t length) {
    if (line[0] != RoomBannerText[0] || length < 32) return 0;
    return RoomBannerAfterFirstByte(line, length);
}

namespace {

[[gnu::noinline]] int32_t NumberListAfterFirstByte(const char* line) {
    uint16_t prompt = MatchPrompt(line);
    if (prompt == 0 || prompt == WelcomeCode) return 0;
    const char* s = line + prompt;
    auto skipBlanks = [&s](bool andDigits) {
        while ((*s >= 1 && *s <= 0x20) || (andDigits && IsDigit(*s))) ++s;
    };
    skipBlanks(false);
    if (*s != '#') return 0;
    int32_t largest = 0;
    for (;;) {
        ++s;
        int32_t value = ReadNumber(s);
        if (value <= 0) return 0;
        if (value > largest) largest = value;
        skipBlanks(true);
        if (*s == '\0') return largest;
        if (*s != ',') return 0;
    }
}

}  // namespace

int32_t MatchNumberList(const char* line) {
    return MayBeginPrompt(static_cast<uint8_t>(line[0])) ? NumberListAfterFirstByte(line) : 0;
}

namespace {

[[gnu::noinline]] int16_t ForumHeaderAfterDigit(const char* line) {
    if (!AllDigits(line + 1, 2)) return 0;
    if (line[3] == '/') {
        bool shortForm = AllDigits(line + 4, 3) && AllSpaces(line + 7, 3) && IsMemberId(line + 10);
        return shortForm ? 3 : 0;
    }
    bool longForm = AllDigits(line + 3, 2) && line[5] == '/' && AllDigits(line + 6, 5) &&
                    line[11] == ' ' && IsMemberId(line + 12);
    return longForm ? 5 : 0;
}

}  // namespace

int16_t MatchForumHeader(const char* line) {
    return IsDigit(static_cast<uint8_t>(line[0])) ? ForumHeaderAfterDigit(line) : 0;
}

int16_t RoomOfSecondLine(const char* line) {
    if (line[0] != '(' || !Holds(line, 20) || line[3] != ')' || !IsDate(line + 7) ||
        !IsTime(line + 16))
        return 0;
    return Number16(line + 1);
}

int16_t MatchMailHeader(const char* line, int16_t length) {
    if ((length != 54 && length != 43) || !IsBlankOrDigit(line[0]) || !Holds(line, 36)) return 0;
    if (!IsDigit(line[1]) || !IsMemberId(line + 22)) return 0;
    bool dated = Holds(line, 53) && IsDate(line + 40) && IsTime(line + 49);
    bool timeAt38 = Holds(line, 42) && IsTime(line + 38);
    bool monthDay =
        line[34] == '/' && AllDigits(line + 32, 2) && AllDigits(line + 35, 2) && !timeAt38;
    return dated || monthDay ? Number16(line) : 0;
}

int32_t CommentedNumber(const char* line) {
    size_t length = strlen(line);
    while (length > 0 && line[length - 1] == ' ') --length;
    size_t mark = strlen(CommentMarkText);
    if (length <= mark || memcmp(line + length - mark, CommentMarkText, mark) != 0) return -1;
    size_t digits = length - mark;
    size_t first = digits;
    while (first > 0 && IsDigit(static_cast<uint8_t>(line[first - 1]))) --first;
    if (first == digits || digits - first > 9) return -1;
    return ReadNumber(line + first);
}

int16_t IsSentMailDivider(const char* line, int16_t length) {
    return length == 73 && StartsWith(line, "---/ Sent mail /---------------------/") ? 1 : 0;
}

int16_t MatchHomePartyHeader(const char* line, int16_t length) {
    if (length < 31 || !IsDigit(line[0]) || !Holds(line, 30)) return 0;
    bool shape = AllDigits(line, 3) && AllSpaces(line + 3, 2) && line[5] == '[' &&
                 IsDate(line + 6) && IsTime(line + 15) && line[20] == ']' && IsMemberId(line + 23);
    return shape ? Number16(line) : 0;
}

int16_t MatchBulletinLine(const char* line, int16_t length) {
    if (length < 30 || !IsBlankOrDigit(line[0]) || !Holds(line, 21)) return 0;
    bool shape = IsBlankOrDigit(line[0]) && IsBlankOrDigit(line[1]) && IsDigit(line[2]) &&
                 AllSpaces(line + 3, 3) && IsMemberId(line + 6) && AllSpaces(line + 14, 2) &&
                 IsBlankOrDigit(line[16]) && IsDigit(line[17]) && line[18] == '/' &&
                 AllDigits(line + 19, 2) && line[21] == ' ';
    if (!shape || !InRange(Number16(line + 16), 1, 12) || !InRange(Number16(line + 19), 1, 31))
        return 0;
    return Number16(line);
}

int16_t MatchLoginNotice(const char* line, int16_t length) {
    if (length < 20 || line[0] != ' ' || !Holds(line, 16)) return 0;
    bool shape = line[0] == ' ' && IsBlankOrDigit(line[2]) && IsDigit(line[3]) &&
                 IsDate(line + 6) && AllSpaces(line + 14, 3);
    return shape ? Number16(line + 1) : 0;
}
