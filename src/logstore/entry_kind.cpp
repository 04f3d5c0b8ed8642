// The table of entry kinds; see entry_kind.h. One row per kind, in the order
// of the numbers, so a kind is its row's index.
#include "logstore/entry_kind.h"

#include "logstore/texts.h"

namespace {

using M = AreaMarker;

// clang-format off
constexpr KindRow Kinds[EntryKind::KindCount] = {
    //  name                label                  marker     message reply  heading area
    {"None",             LogStartKind,         M::None,   false, false, true,  false},
    {"Login",            LoginKind,            M::None,   false, false, true,  true},
    {"ServiceMove",      ServiceMoveWord,      M::Filled, false, false, true,  true},
    {"Mail",             MailWord,             M::Filled, false, false, true,  true},
    {"Announcements",    AnnouncementsWord,    M::Hollow, false, false, true,  false},
    {"ConferenceRoom",   ConferenceRoomWord,   M::Hollow, false, false, false, false},
    {"Patio",            PatioWord,            M::Filled, false, false, true,  true},
    {"BulletinBoard",    BulletinBoardWord,    M::Filled, false, false, true,  true},
    {"DataLibrary",      DataLibraryWord,      M::Hollow, false, false, true,  false},
    {"HomeParty",        HomePartyWord,        M::Filled, false, false, true,  true},
    {"OtherService",     OtherServiceKind,     M::None,   false, false, true,  true},
    {"Logout",           LogoutKind,           M::None,   false, false, true,  true},
    {"RoomHeader",       RoomHeaderKind,       M::None,   false, false, true,  false},
    {"ForumMessage",     ForumMessageKind,     M::None,   true,  true,  false, false},
    {"MailMessage",      MailMessageKind,      M::None,   true,  true,  false, false},
    {"HomePartyMessage", HomePartyMessageKind, M::None,   true,  true,  false, false},
    {"BulletinMessage",  BulletinMessageKind,  M::None,   true,  true,  false, false},
    {"PostComment",      PostCommentWord,      M::Hollow, false, false, false, false},
    {"EndOfLog",         EndOfLogKind,         M::None,   false, false, false, true},
    {"LoginNotice",      LoginNoticeKind,      M::None,   false, false, false, false},
};
// clang-format on

constexpr KindRow Unknown = {"?", "?", M::None, false, false, false, false};

}  // namespace

// The answer comes straight from the table by index, and the inline questions in the header all
// read their column through this call, so a row out of step with the enum gives wrong answers
// everywhere at once. Too few rows would still compile: the missing ones are filled with zeros,
// leaving name and label null. The row returned is a constant with static lifetime, so a caller
// may keep the reference and never releases it.
const KindRow& DescribeKind(uint16_t kind) {
    // The kind is unsigned, so one comparison covers the whole range: 19 gives the LoginNotice
    // row, while 20 to 31, which five bits can also hold, give Unknown instead of a read past the
    // table's end. Both branches are lvalues of the same type, so no temporary is made.
    return kind < EntryKind::KindCount ? Kinds[kind] : Unknown;
}
