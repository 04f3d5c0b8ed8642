// The mbox of a log; see mbox.h.
//
// A message's header fields are read by the drafts' own parser (the sender's
// handle and ID, the subject, the number: pad/routing.h) and its place, the
// forum or PATIO and the room, is found the way its draft finds it; the date
// and the comment's number are the header recognisers'. The mail is:
//
//   From ID@members.invalid Wed Mar  6 20:14:00 1996     the mboxrd separator
//   From: handle <ID@members.invalid>                    handle MIME-encoded
//   Date: Wed, 06 Mar 1996 20:14:00 +0900                the service's time
//   Subject: ...                                         MIME-encoded
//   Message-ID: <21.3.FKAIDO@forum.invalid>              number, room, place
//   In-Reply-To, References                              for "NNへのコメント"
//
// and the message's text as a draft quotes it (analysis/message_text.h): the
// entry up to the session after it, header lines included. A body line that
// begins with "From " after any number of ">" gets one more ">" (mboxrd).
//
// Message-IDs are made, not found: a comment on message 21 of room 3 of a
// forum answers the ID that message 21 of that room has, whether or not the
// log holds it, so the threads are the service's. A message read twice is
// one message with one ID. A mail or a bulletin has no lasting number, so its
// ID is made of its number, its sender and its time. Two-digit years from 80
// on are 19xx, below 80 20xx; a date with no year (a short mail list line, a
// bulletin) takes the year of the nearest message before it that gives one,
// else of the first after it, else of the log's file time; a message with no
// date at all gets no Date field and the log's file time on its separator.
#include "frame/mbox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/message_date.h"
#include "analysis/message_text.h"
#include "analysis/recognisers.h"
#include "frame/export.h"
#include "logstore/entry_kind.h"
#include "pad/draft_context.h"
#include "pad/routing.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "text/base64.h"
#include "text/line_reader.h"
#include "text/text.h"

namespace {

constexpr char MemberDomain[] = "members.invalid";
/// The address of the user's own sent mail, whose ID the log does not give there.
constexpr char OwnAddress[] = "me@members.invalid";
/// "宛先：" (addressee) and "題名：" (subject) of a sent mail's second line.
constexpr char AddresseeMark[] = "\x88\xb6\x90\xe6\x81\x46";
constexpr char SubjectMark[] = "\x91\xe8\x96\xbc\x81\x46";
/// Bytes of UTF-8 one encoded word carries: 60 base64 characters, so that a
/// word stays within 75 characters.
constexpr size_t EncodedWordBytes = 45;

/// Standard output and the first error met writing it.
struct MboxOut {
    TextConverter utf8;  ///< CP932 into UTF-8
    int error;           ///< 0, or the errno of the first failed write
};

void Put(MboxOut& out, const char* bytes, size_t length) {
    if (out.error != 0 || length == 0) return;
    errno = 0;
    if (fwrite(bytes, 1, length, stdout) != length) out.error = errno != 0 ? errno : EIO;
}

void Put(MboxOut& out, const char* text) { Put(out, text, strlen(text)); }

/// The fields of one mail.
struct MailFields {
    uint16_t kind;        ///< the message's EntryKind
    bool sent;            ///< the user's own sent mail
    DraftContext header;  ///< handle, ID, subject and number, as a draft reads them
    char addressee[9];    ///< a sent mail's addressee
    MessagePlace place;   ///< forum, PATIO or HomeParty, and room
    MessageDate date;     ///< when it was written
    int year;             ///< its full year
    int32_t answers;      ///< the number a forum comment answers, -1 for none
};

int FullYear(int16_t twoDigits) { return twoDigits >= 80 ? 1900 + twoDigits : 2000 + twoDigits; }

// 0 for Sunday (Sakamoto's method).
int Weekday(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) --year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the first two lines of message e; gives the first line's length.
int16_t ReadHeaderLines(LogMap& map, int32_t e, char* first, char* second) {
    SeekEntry(map, e);
    int16_t length = ReadLine(map.log, first, LastLine::Take);
    if (ReadLine(map.log, second, LastLine::Take) < 0) second[0] = '\0';
    return length < 0 ? 0 : length;
}

MessageDate DateOf(LogMap& map, int32_t e) {
    char first[LineBufferSize];
    char second[LineBufferSize];
    int16_t length = ReadHeaderLines(map, e, first, second);
    return DateOfMessage(KindOf(map, e), first, length, second);
}

// The first full year a message from entry e on gives; 0 for none.
int FirstYearFrom(LogMap& map, int32_t e) {
    for (; HasMapEntry(map, e); ++e) {
        if (!IsMessageKind(KindOf(map, e))) continue;
        MessageDate date = DateOf(map, e);
        if (date.known && date.year >= 0) return FullYear(date.year);
    }
    return 0;
}

// After the sent mail's mark `mark` in `line`: the word, or the rest of the line.
void TextAfter(const char* line, const char* mark, char* out, size_t capacity, bool word) {
    const char* at = strstr(line, mark);
    out[0] = '\0';
    if (at == nullptr) return;
    at += strlen(mark);
    if (word)
        CopyWordBounded(out, capacity, at);
    else
        CopyText(out, capacity, at);
}

/// What the pass over the log carries from one message to the next.
struct MboxPass {
    PlaceWalks walks;  ///< the places found so far
    int lastYear;      ///< the full year of the last message that gave one; 0 for none yet
    int laterYear;     ///< the year taken before any message gave one
};

MailFields ReadFields(LogMap& map, int32_t e, MboxPass& pass) {
    MailFields mail{};
    mail.kind = KindOf(map, e);
    char first[LineBufferSize];
    char second[LineBufferSize];
    int16_t length = ReadHeaderLines(map, e, first, second);
    mail.sent = mail.kind == EntryKind::MailMessage && IsSentMailDivider(first, length) > 0;
    if (mail.sent) {
        TextAfter(second, AddresseeMark, mail.addressee, sizeof mail.addressee, true);
        TextAfter(second, SubjectMark, mail.header.subject, sizeof mail.header.subject, false);
    } else {
        ParseDraftHeader(mail.header, mail.kind, first, ReplyPrefix::Keep);
        if (mail.kind == EntryKind::MailMessage)
            ParseMailSubject(mail.header, second, ReplyPrefix::Keep);
        if (mail.kind == EntryKind::MailMessage) mail.header.messageNumber = ReadNumber(first);
    }
    mail.answers = mail.kind == EntryKind::ForumMessage ? CommentedNumber(second) : -1;
    mail.date = DateOfMessage(mail.kind, first, length, second);
    if (mail.date.known && mail.date.year >= 0) pass.lastYear = FullYear(mail.date.year);
    mail.year = pass.lastYear != 0 ? pass.lastYear : pass.laterYear;
    mail.place = PlaceOfMessage(pass.walks, map, e);
    return mail;
}

// `text` (CP932 or ASCII) as a part of a Message-ID: letters, digits, "-"
// and "_" as they are, every other byte as "=" and two hex digits.
void PutIdPart(MboxOut& out, const char* text) {
    for (const char* at = text; *at != '\0'; ++at) {
        auto byte = static_cast<uint8_t>(*at);
        char piece[4];
        if (IsLetter(byte) || IsDigit(byte) || byte == '-' || byte == '_')
            snprintf(piece, sizeof piece, "%c", byte);
        else
            snprintf(piece, sizeof piece, "=%02X", byte);
        Put(out, piece);
    }
}

void PutNumber(MboxOut& out, long number) {
    char text[24];
    snprintf(text, sizeof text, "%ld", number);
    Put(out, text);
}

// The time of a mail or bulletin, YYMMDDhhmm (MMDDhhmm without a year).
void PutStamp(MboxOut& out, const MailFields& mail) {
    char text[32];
    const MessageDate& d = mail.date;
    if (d.year >= 0)
        snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour,
                 d.minute);
    else
        snprintf(text, sizeof text, "%02d%02d%02d%02d", d.month, d.day, d.hour, d.minute);
    Put(out, text);
}

// The Message-ID of message `number` (the answered one for a comment).
void PutMessageId(MboxOut& out, const MailFields& mail, int32_t number) {
    Put(out, "<");
    const char* domain = "mail.invalid";
    switch (mail.kind) {
        case EntryKind::ForumMessage:
            PutNumber(out, number);
            Put(out, ".");
            PutNumber(out, mail.place.room);
            if (mail.place.area[0] != '\0') Put(out, ".");
            PutIdPart(out, mail.place.area);
            domain = mail.place.patio ? "patio.invalid" : "forum.invalid";
            break;
        case EntryKind::HomePartyMessage:
            PutNumber(out, number);
            if (mail.place.area[0] != '\0') Put(out, ".");
            PutIdPart(out, mail.place.area);
            domain = "homeparty.invalid";
            break;
        default:
            // A mail or a bulletin: its number means nothing beyond the listing.
            if (mail.sent) {
                PutIdPart(out, mail.addressee);
                domain = "sent.invalid";
            } else {
                PutNumber(out, number);
                Put(out, ".");
                PutIdPart(out, mail.header.senderId);
                if (mail.kind == EntryKind::BulletinMessage) domain = "bbs.invalid";
            }
            Put(out, ".");
            PutStamp(out, mail);
            break;
    }
    Put(out, "@");
    Put(out, domain);
    Put(out, ">");
}

// `sjis` as header text: as it is when it is printable ASCII (and, for a
// phrase, holds none of the characters that would need quoting), else as
// encoded words of UTF-8, folded onto lines of their own.
void PutHeaderText(MboxOut& out, const char* sjis, bool phrase) {
    bool plain = true;
    for (const char* at = sjis; *at != '\0' && plain; ++at) {
        auto byte = static_cast<uint8_t>(*at);
        plain =
            byte >= 0x20 && byte < 0x7F && (!phrase || strchr("()<>[]:;@\\,.\"", byte) == nullptr);
    }
    if (plain) {
        Put(out, sjis);
        return;
    }
    char utf8[ConvertedCapacity(LineWidth)];
    size_t length = ConvertText(out.utf8, sjis, strnlen(sjis, LineWidth), utf8);
    for (size_t at = 0; at < length;) {
        size_t end = at + EncodedWordBytes < length ? at + EncodedWordBytes : length;
        // A word never ends inside a character: continuation bytes go with it.
        while (end < length && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
        char encoded[Base64Capacity(EncodedWordBytes) + 4];
        Base64 state{};
        size_t n = Base64Add(state, reinterpret_cast<const uint8_t*>(utf8 + at), end - at, encoded);
        n += Base64End(state, encoded + n);
        if (at > 0) Put(out, "\n ");
        Put(out, "=?UTF-8?B?");
        Put(out, encoded, n);
        Put(out, "?=");
        at = end;
    }
}

void PutAddress(MboxOut& out, const char* id) {
    bool member = strlen(id) == MemberIdLength && IsMemberId(id) > 0;
    Put(out, "<");
    Put(out, member ? id : "unknown");
    Put(out, "@");
    Put(out, MemberDomain);
    Put(out, ">");
}

void PutFrom(MboxOut& out, const MailFields& mail) {
    Put(out, "From: ");
    if (mail.sent) {
        Put(out, OwnAddress);
    } else {
        if (mail.header.senderName[0] != '\0') {
            PutHeaderText(out, mail.header.senderName, true);
            Put(out, " ");
        }
        PutAddress(out, mail.header.senderId);
    }
    Put(out, "\n");
    if (mail.sent) {
        Put(out, "To: ");
        PutAddress(out, mail.addressee);
        Put(out, "\n");
    }
}

// The separator line: the sender and the time in asctime's form.
void PutSeparator(MboxOut& out, const MailFields& mail, const ClockTime& fallback) {
    ClockTime t = fallback;
    if (mail.date.known)
        t = {mail.year, mail.date.month, mail.date.day, mail.date.hour, mail.date.minute, 0};
    char line[128];
    bool member = IsMemberId(mail.header.senderId) > 0 && !mail.sent;
    snprintf(line, sizeof line, "From %s%s%s %s %s %2d %02d:%02d:%02d %04d\n",
             mail.sent ? OwnAddress
             : member  ? mail.header.senderId
                       : "unknown",
             mail.sent ? "" : "@", mail.sent ? "" : MemberDomain,
             DayNames[Weekday(t.year, t.month, t.day)], MonthNames[t.month - 1], t.day, t.hour,
             t.minute, t.second, t.year);
    Put(out, line);
}

void PutDate(MboxOut& out, const MailFields& mail) {
    if (!mail.date.known) return;
    const MessageDate& d = mail.date;
    char line[64];
    snprintf(line, sizeof line, "Date: %s, %02d %s %04d %02d:%02d:00 +0900\n",
             DayNames[Weekday(mail.year, d.month, d.day)], d.day, MonthNames[d.month - 1],
             mail.year, d.hour, d.minute);
    Put(out, line);
}

// True when a body line beginning with `piece` would read as a separator
// once its quoting is taken off: ">" any number of times, then "From ".
bool NeedsQuoting(const char* piece) {
    while (*piece == '>') ++piece;
    return StartsWith(piece, "From ");
}

void PutBody(MboxOut& out, LogMap& map, int32_t e) {
    MessageReader reader;
    StartMessageText(reader, map, e);
    char piece[LineBufferSize];
    char utf8[ConvertedCapacity(LineWidth) + 1];
    bool lineStart = true;
    bool ended = false;
    for (int16_t n; (n = NextMessagePiece(reader, piece, ended)) >= 0;) {
        if (lineStart && NeedsQuoting(piece)) Put(out, ">");
        size_t length = ConvertText(out.utf8, piece, static_cast<size_t>(n), utf8);
        if (ended) utf8[length++] = '\n';
        Put(out, utf8, length);
        lineStart = ended;
    }
    if (!lineStart) Put(out, "\n");
}

void PutMail(MboxOut& out, LogMap& map, int32_t e, const MailFields& mail,
             const ClockTime& fallback) {
    PutSeparator(out, mail, fallback);
    PutFrom(out, mail);
    PutDate(out, mail);
    Put(out, "Subject: ");
    PutHeaderText(out, mail.header.subject, false);
    Put(out, "\nMessage-ID: ");
    PutMessageId(out, mail, mail.header.messageNumber);
    Put(out, "\n");
    if (mail.answers >= 0) {
        static const char* const ThreadFields[] = {"In-Reply-To: ", "References: "};
        for (const char* field : ThreadFields) {
            Put(out, field);
            PutMessageId(out, mail, mail.answers);
            Put(out, "\n");
        }
    }
    Put(out,
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
        "Content-Transfer-Encoding: 8bit\n\n");
    PutBody(out, map, e);
    Put(out, "\n");
}

}  // namespace

int WriteMbox(LogMap& map) {
    MboxOut out{};
    if (!OpenTextConverter(out.utf8, TextSet::Utf8)) {
        ReportFailureBecause("no conversion into UTF-8", errno);
        return 1;
    }
    ClockTime fallback{1996, 1, 1, 0, 0, 0};
    if (map.logName == nullptr || !FileModifiedTime(map.logName, &fallback))
        fallback = CurrentTime();
    static MboxPass pass;  // large (the walks' draft context): not on the stack
    pass = MboxPass{};
    pass.laterYear = FirstYearFrom(map, 0);
    if (pass.laterYear == 0) pass.laterYear = fallback.year;
    for (int32_t e = 1; HasMapEntry(map, e) && out.error == 0; ++e) {
        if (!IsMessageKind(KindOf(map, e))) continue;
        MailFields mail = ReadFields(map, e, pass);
        PutMail(out, map, e, mail, fallback);
    }
    CloseTextConverter(out.utf8);
    if (out.error == 0 && fflush(stdout) != 0) out.error = errno;
    return out.error != 0 ? StandardOutputFailed(out.error) : 0;
}
