// The kinds of entry a log is divided into (5 bits of every MapWord), and the
// one table that says what each kind is: its name, the word the screens call
// it by, and the questions the rest of quv asks of a kind.
//
// The numbers are those the map file stores, so they never change; a kind
// read from a damaged map can be any 5-bit value, and every question about a
// kind outside the table answers no.
#pragma once
#include <cstdint>

namespace EntryKind {
enum : uint16_t {
    None = 0,               ///< the text before the first boundary
    Login = 1,              ///< the welcome line
    ServiceMove = 2,        ///< a GO to a service other than PATIO, HomeParty or mail
    Mail = 3,               ///< GO MAIL or MAIL
    Announcements = 4,      ///< ANN
    ConferenceRoom = 5,     ///< MES or RX
    Patio = 6,              ///< GO PATIO, or MOV at a prompt not beginning with HP
    BulletinBoard = 7,      ///< BUL
    DataLibrary = 8,        ///< LIB
    HomeParty = 9,          ///< GO HP, or MOV at a prompt beginning with HP
    OtherService = 10,      ///< RTC or OPT
    Logout = 11,            ///< BYE or OFF
    RoomHeader = 12,        ///< a conference room header line
    ForumMessage = 13,      ///< a forum or PATIO message header
    MailMessage = 14,       ///< a received mail's list line, or a sent-mail divider
    HomePartyMessage = 15,  ///< a HomeParty message header
    BulletinMessage = 16,   ///< a bulletin board message's list line
    PostComment = 17,       ///< SAY, COM or RE
    EndOfLog = 18,          ///< the end of the analysed text
    LoginNotice = 19,       ///< an item of the notice list after the welcome line
};
/// Kinds there are: 0 to KindCount - 1.
constexpr uint16_t KindCount = 20;
}  // namespace EntryKind

/// The square marker in front of an area entry's title row.
enum class AreaMarker : uint8_t {
    None,    ///< no area row: the row is the entry's own text
    Filled,  ///< "■■■ ", a service of its own
    Hollow,  ///< "□□□ ", a part of a forum
};

/// What one kind is.
struct KindRow {
    const char* name;   ///< its name in the code, for messages and tests
    const char* label;  ///< the word the screens call it by, Shift-JIS
    AreaMarker marker;  ///< the marker of its title row
    bool message;       ///< a message: forum, mail, HomeParty, bulletin board
    bool replyable;     ///< a reply can be drafted for it: it takes the reply mark
    bool heading;       ///< outline mode lists it
    bool beginsArea;    ///< it leaves the area before: message numbers start again
};

/// The row of `kind`; a kind outside the table gets a row that answers no to
/// every question and is labelled "?".
const KindRow& DescribeKind(uint16_t kind);

inline bool IsMessageKind(uint16_t kind) { return DescribeKind(kind).message; }
inline bool IsReplyableKind(uint16_t kind) { return DescribeKind(kind).replyable; }
inline bool IsHeadingKind(uint16_t kind) { return DescribeKind(kind).heading; }
inline bool BeginsAreaKind(uint16_t kind) { return DescribeKind(kind).beginsArea; }

/// Whether switching outline mode on keeps an entry of `kind` on the top row
/// (else the heading before it goes there): every heading and a conference
/// room command too, although the outline does not list the latter. This is
/// the rule as it has always been, kinds 12 and below; a user who switches
/// the outline on at a MES line still sees that line on top.
inline bool KeptOnTopByOutline(uint16_t kind) {
    return IsHeadingKind(kind) || kind == EntryKind::ConferenceRoom;
}
