// Templates and template sections.
//
// A template is one line whose "$" codes print the draft's fields and the
// clock and whose "\" codes print a backslash or a line end; it adds nothing
// at its end. The expansion works on bytes, not characters: a Shift-JIS
// character whose second byte is 0x5C needs a doubled backslash, as the users
// of the settings file have always written it. Sections after the positional
// lines of the settings file give an area an opening line, a short closing
// and a full closing; the search runs from the file's first line every time,
// so nothing depends on where the stream was left.
#include "pad/templates.h"

#include <cstring>

#include "text/line_reader.h"
#include "text/text.h"
#include "pad/draft_context.h"
#include "pad/pad_file.h"
#include "platform/clock.h"

namespace {

/// Bytes of a short closing line, its line end included (the buffer adds the terminator).
constexpr int ShortClosingWidth = 321;

char DecimalBuffer[16];

/// What $I writes for a PATIO or HomeParty whose owner the log never gave:
/// visible, and no member ID, so the service refuses the move as it stands.
constexpr char OwnerPlaceholder[] = "????????";

// The text a "$" code stands for, or null for a code that prints nothing.
const char* DollarCode(const DraftContext& draft, char code, const ClockTime& now) {
    switch (code) {
        case '$': return "$";
        case 'C': return FormatDecimal(static_cast<uint16_t>(draft.messageNumber), 0);
        case 'D': return FormatDecimal(static_cast<uint16_t>(now.day), 2);
        case 'F': return draft.area;
        case 'H': return FormatDecimal(static_cast<uint16_t>(now.hour), 2);
        case 'I':
            return draft.ownerUnknown && draft.moveTarget[0] == '\0' ? OwnerPlaceholder
                                                                     : draft.moveTarget;
        case 'J': return FormatDecimal(static_cast<uint16_t>(now.hour % 12), 2);
        case 'M': return FormatDecimal(static_cast<uint16_t>(now.minute), 2);
        case 'P': return now.hour < 12 ? "AM" : "PM";
        case 'T': return FormatDecimal(static_cast<uint16_t>(now.month), 2);
        case 'Y': return FormatDecimal(static_cast<uint16_t>(now.year % 100), 2);
        case 'h': return draft.senderName;
        case 'i': return draft.senderId;
        case 'n': return FormatDecimal(static_cast<uint16_t>(draft.currentRoom), 0);
        case 's':
        case 't': return draft.subject;
        case 'y': return FormatDecimal(static_cast<uint16_t>(now.year), 0);
        default: return nullptr;
    }
}

// Reads one raw line of the template stream as fgets would, its line end
// (LF or CR LF) removed; an empty text at the end of the stream.
void ReadRawLine(FILE* stream, char* line, int capacity) {
    int n = 0;
    while (n < capacity - 1) {
        int byte = fgetc(stream);
        if (byte == EOF) break;
        line[n++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    line[n] = '\0';
    if (n > 0 && line[n - 1] == '\n') {
        line[--n] = '\0';
        if (n > 0 && line[n - 1] == '\r') line[--n] = '\0';
    }
}

// Expands the lines of a full closing, from `first` on, up to an empty line,
// a section header or the end of the stream.
void WriteFullClosing(DraftContext& draft, const char* first, FILE* pad) {
    char line[LineBufferSize];
    ExpandTemplate(draft, first, pad);
    while (ReadLine(draft.templates, line, LastLine::Take) > 0 && line[0] != '[')
        ExpandTemplate(draft, line, pad);
}

}  // namespace

void ExpandTemplate(DraftContext& draft, const char* text, FILE* pad) {
    const ClockTime now = CurrentTime();
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '$' || *p == '\\') {
            char code = *++p;
            if (code == '\0') return;
            if (p[-1] == '$') {
                const char* expansion = DollarCode(draft, code, now);
                if (expansion == OwnerPlaceholder) draft.needsHand = true;
                if (expansion != nullptr) WritePadText(draft, pad, expansion);
            } else if (code == '\\') {
                WritePadText(draft, pad, "\\");
            } else if (code == 'n') {
                WritePadText(draft, pad, "\r\n");
            }
        } else {
            WritePadText(draft, pad, p, 1);
        }
    }
}

const char* FormatDecimal(uint16_t value, int width) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int limit = static_cast<int>(sizeof DecimalBuffer) - 1;
    int zeros = width > n ? (width < limit ? width : limit) - n : 0;
    char* out = DecimalBuffer;
    while (zeros-- > 0) *out++ = '0';
    while (n > 0) *out++ = digits[--n];
    *out = '\0';
    return DecimalBuffer;
}

bool FindSection(DraftContext& draft, const char* name) {
    FILE* stream = draft.templates;
    if (stream == nullptr) return false;
    rewind(stream);
    const char* colon = strchr(name, ':');
    size_t n = colon ? static_cast<size_t>(colon - name) + 1 : strlen(name);
    const char* rest = colon ? colon + 1 : nullptr;
    char line[LineBufferSize];
    while (ReadLine(stream, line, LastLine::Take) >= 0) {
        if (line[0] != '[' || !EqualIgnoringCase(line + 1, name, n)) continue;
        const char* after = line + 1 + n;
        if (rest == nullptr ? *after == ']'
                            : *after == '*' || strncmp(after, rest, strlen(rest)) == 0)
            return true;
    }
    return false;
}

void WriteOpening(DraftContext& draft, const char* area, int room, FILE* pad) {
    const char* fallback = "HP";
    CopyText(draft.sectionName, sizeof draft.sectionName, area);
    if (room != 0) {
        AppendText(draft.sectionName, sizeof draft.sectionName, ":");
        AppendText(draft.sectionName, sizeof draft.sectionName,
                   FormatDecimal(static_cast<uint16_t>(room), 2));
        fallback = "FORUM";
    }
    if (!FindSection(draft, draft.sectionName)) {
        if (!FindSection(draft, fallback)) return;
        CopyText(draft.sectionName, sizeof draft.sectionName, fallback);
    }
    char line[LineBufferSize];
    if (ReadLine(draft.templates, line, LastLine::Take) > 0) ExpandTemplate(draft, line, pad);
}

namespace {

// Passes over the opening line of a section. The line reader leaves the line
// end of a line of exactly 80 columns unread; it belongs to the opening line,
// and left there it would be taken for an empty short closing.
void PassOverOpening(FILE* stream) {
    char line[LineBufferSize];
    if (ReadLine(stream, line, LastLine::Take) != LineWidth) return;
    int byte = fgetc(stream);
    if (byte == '\r') byte = fgetc(stream);
    if (byte != '\n' && byte != EOF) ungetc(byte, stream);
}

}  // namespace

void WriteClosing(DraftContext& draft, const char* closing, FILE* pad) {
    if (!FindSection(draft, draft.sectionName)) {
        ExpandTemplate(draft, closing, pad);
        return;
    }
    char line[LineBufferSize];
    PassOverOpening(draft.templates);
    char shortClosing[ShortClosingWidth + 1];
    ReadRawLine(draft.templates, shortClosing, sizeof shortClosing);
    bool full = draft.closingCount == 0 && ReadLine(draft.templates, line, LastLine::Take) > 0 &&
                line[0] != '[';
    if (full)
        WriteFullClosing(draft, line, pad);
    else
        ExpandTemplate(draft, shortClosing, pad);
    draft.closingCount = static_cast<int16_t>(draft.closingCount + 1);
}
