// The kinds of entry a log is divided into: 5 bits of every MapWord.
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

/// True for the messages a reply can be drafted for: the kinds whose title
/// rows show a mark character.
constexpr bool IsAnswerable(uint16_t kind) {
    return kind >= ForumMessage && kind <= BulletinMessage;
}
}  // namespace EntryKind
