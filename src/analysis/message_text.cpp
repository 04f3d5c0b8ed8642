// The text of a message; see message_text.h.
#include "analysis/message_text.h"

#include <cstring>

#include "analysis/classifier.h"
#include "analysis/texts.h"
#include "text/text.h"

namespace {

// Only bare, whole prompt lines are ever held, so a count is enough and the constant restores each
// one. Needs `held` above 0.
int16_t GivePrompt(MessageReader& reader, char* piece, bool& ended) {
    --reader.held;
    CopyText(piece, LineBufferSize, FullWidthPrompt);
    ended = true;
    return static_cast<int16_t>(strlen(piece));
}

}  // namespace

void StartMessageText(MessageReader& reader, LogMap& map, int32_t e) {
    reader = MessageReader{};
    reader.lineStart = true;
    StartEntryText(reader.entry, map, e);
}

// Held prompts go out first, then the stashed piece, then fresh text: two bare prompts before a
// line "abc" take three calls, giving prompt, prompt, "abc".
int16_t NextMessagePiece(MessageReader& reader, char* piece, bool& ended) {
    if (reader.held > 0) return GivePrompt(reader, piece, ended);
    if (reader.stashed) {
        reader.stashed = false;
        memcpy(piece, reader.stash, sizeof reader.stash);
        ended = reader.stashEnded;
        return reader.stashLength;
    }
    for (;;) {
        if (reader.done) return -1;
        int16_t length = NextEntryPiece(reader.entry, piece, ended);
        if (length < 0) return -1;
        // A long line comes in several pieces; only the first piece, or one after a piece that
        // ended its line, is tested as a prompt.
        bool starts = reader.lineStart;
        reader.lineStart = ended;
        if (starts && reader.lines > 0 && IsPromptLine(piece)) {
            if (!ended || strcmp(piece, FullWidthPrompt) != 0) {
                reader.done = true;
                return -1;
            }
            ++reader.held;
            ++reader.lines;
            continue;
        }
        if (starts) ++reader.lines;
        if (reader.held == 0) return length;
        // The prompts held are quoted lines after all: they come first.
        memcpy(reader.stash, piece, sizeof reader.stash);
        reader.stashLength = length;
        // Must be saved before GivePrompt runs, which overwrites both `piece` and `ended`.
        reader.stashEnded = ended;
        reader.stashed = true;
        return GivePrompt(reader, piece, ended);
    }
}
