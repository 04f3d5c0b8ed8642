// The header recognisers: line-shape tests that find the entries inside an
// area of the service (room headers, message headers, mail and bulletin
// lists, the notice list).
//
// Each test demands fixed bytes at fixed columns, checks the embedded fields
// (member IDs, dates, times, numbers) for plausibility and gives the number
// the analysis needs, or 0. A column at or beyond the end of the line holds no
// character; no test reads past the line's terminator. Numbers are used as
// signed 16-bit values unless said otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

#include "analysis/texts.h"
#include "text/text.h"

/// The first two bytes of a line that each test below may take, each byte
/// by a test of its own (a line of one byte has its line end as its second
/// byte); a line that begins otherwise is one the test refuses, so the
/// analysis need not read it for the test.
namespace LineStart {
constexpr bool IsBlankOrDigit(uint8_t byte) { return byte == ' ' || IsDigit(byte); }
constexpr bool IsBlank(uint8_t byte) { return byte == ' '; }
constexpr bool IsDash(uint8_t byte) { return byte == '-'; }
constexpr bool IsAny(uint8_t) { return true; }
constexpr bool IsBannerFirst(uint8_t byte) { return byte == uint8_t(RoomBannerText[0]); }
constexpr bool IsBannerSecond(uint8_t byte) { return byte == uint8_t(RoomBannerText[1]); }

/// A test of a line's first two bytes.
struct Bytes {
    bool (*first)(uint8_t);   ///< what the first byte must be
    bool (*second)(uint8_t);  ///< what the second byte must be
};

constexpr Bytes RoomHeader{IsDash, IsBlank};
constexpr Bytes RoomBanner{IsBannerFirst, IsBannerSecond};
constexpr Bytes ForumHeader{IsDigit, IsDigit};
constexpr Bytes MailHeader{IsBlankOrDigit, IsDigit};
constexpr Bytes SentMailDivider{IsDash, IsDash};
constexpr Bytes HomePartyHeader{IsDigit, IsDigit};
constexpr Bytes BulletinLine{IsBlankOrDigit, IsBlankOrDigit};
constexpr Bytes LoginNotice{IsBlank, IsAny};

/// True when a line beginning with `first` and `second` passes `bytes`.
constexpr bool Takes(const Bytes& bytes, uint8_t first, uint8_t second) {
    return bytes.first(first) && bytes.second(second);
}
}  // namespace LineStart

/// Bytes of a member ID.
constexpr int MemberIdLength = 8;

/// Three capitals and five digits, not all '0' nor all '9': 1, else 0.
int16_t IsMemberId(const char* at);
/// YY/MM/DD with month 1-12 and day 1-31: 1, else 0.
int16_t IsDate(const char* at);
/// hh:mm with hour 0-23 and minute 0-59: 1, else 0.
int16_t IsTime(const char* at);

/// Capacity of the area name MatchRoomHeader copies, terminator included.
constexpr size_t AreaNameSize = 80;

/// A conference room header: its room 1 to 20, else 0. When `name` is given
/// (AreaNameSize bytes) it receives the forum's name, or "PATIO " and the
/// PATIO's name.
int16_t MatchRoomHeader(const char* line, int16_t length, char* name);
/// A conference room banner: its room 1 to 20, else 0.
int16_t MatchRoomBanner(const char* line, int16_t length);
/// A prompt and a list of message numbers: the largest, above 0, else 0.
int32_t MatchNumberList(const char* line);
/// A forum or PATIO message header: 3 (short form) or 5 (long form), else 0.
int16_t MatchForumHeader(const char* line);
/// The room number in the second line of a forum message header (may be 0).
int16_t RoomOfSecondLine(const char* line);
/// The number a comment answers: the digits before "へのコメント" at the end
/// of a forum message's second line ("(03)   96/03/06 23:02   21へのコメント"
/// gives 21); -1 when the line names none.
int32_t CommentedNumber(const char* line);
/// A received mail's list line: the mail number, else 0.
int16_t MatchMailHeader(const char* line, int16_t length);
/// The sent-mail divider line: 1, else 0.
int16_t IsSentMailDivider(const char* line, int16_t length);
/// A HomeParty message header: its number, else 0.
int16_t MatchHomePartyHeader(const char* line, int16_t length);
/// A bulletin board list line: its number, else 0.
int16_t MatchBulletinLine(const char* line, int16_t length);
/// An item of the notice list after the welcome line: its number, else 0.
int16_t MatchLoginNotice(const char* line, int16_t length);
