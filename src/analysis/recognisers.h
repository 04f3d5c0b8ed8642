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
