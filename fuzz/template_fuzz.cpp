// Fuzz target: templates and template sections over an arbitrary template
// text and an arbitrary template stream.
//
// The input is split at its first two zero bytes: a template, an area name,
// and the rest as the settings file the sections are searched in. With a
// fixed clock the template is expanded, its sections looked up, an opening
// written and the closing written twice (full, then short) into a scratch
// pad. Beyond the sanitizers it checks that a code never writes more than the
// longest field holds (a field read past its end would), that sectionName
// ends within its field, and that a closing counts itself only when a
// section was found.
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "text/text.h"
#include "pad/draft_context.h"
#include "pad/templates.h"
#include "platform/clock.h"

using fuzz_files::Check;

namespace {

/// The most bytes one two-byte code can write: a 40-byte field.
constexpr long MostPerCode = 40;

// The next piece of the input up to a zero byte (or its end), as a text.
const uint8_t* TakePiece(const uint8_t* data, const uint8_t* end, char* text, size_t capacity) {
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, end - data));
    const uint8_t* stop = zero ? zero : end;
    size_t length = static_cast<size_t>(stop - data) < capacity - 1 ? stop - data : capacity - 1;
    memcpy(text, data, length);
    text[length] = '\0';
    return zero ? zero + 1 : end;
}

DraftContext draft;

// The draft's fields at full length, so that a code reading past one shows.
void FillDraft(const char* area) {
    draft = {};
    CopyText(draft.area, sizeof draft.area, area);
    memset(draft.senderName, 'N', sizeof draft.senderName - 1);
    memset(draft.senderId, 'I', sizeof draft.senderId - 1);
    memset(draft.moveTarget, 'T', sizeof draft.moveTarget - 1);
    memset(draft.subject, 'S', sizeof draft.subject - 1);
    draft.messageNumber = 70000;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const ClockTime fixed = {1996, 2, 1, 13, 5, 31};
    FixClock(&fixed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* end = data + size;
    static char text[4096];
    char area[64];
    const uint8_t* at = TakePiece(data, end, text, sizeof text);
    at = TakePiece(at, end, area, sizeof area);
    std::string sections = fuzz_files::WriteScratch("quv.CFG", at, end - at);

    FillDraft(area);
    draft.currentRoom = static_cast<int8_t>(size);
    draft.templates = fopen(sections.c_str(), "rb");
    Check(draft.templates != nullptr);
    FILE* pad = fopen(fuzz_files::ScratchPath("pad").c_str(), "w+b");
    Check(pad != nullptr);

    ExpandTemplate(draft, text, pad);
    Check(ftell(pad) <= static_cast<long>(strlen(text)) * MostPerCode / 2 + 1);

    FindSection(draft, text);
    FindSection(draft, area);
    WriteOpening(draft, area, draft.currentRoom, pad);
    Check(memchr(draft.sectionName, 0, sizeof draft.sectionName) != nullptr);
    for (int16_t before = 0; before < 2; ++before) {
        bool found = FindSection(draft, draft.sectionName);
        WriteClosing(draft, text, pad);
        Check(draft.closingCount == before + (found ? 1 : 0));
        draft.closingCount = static_cast<int16_t>(before + 1);
    }
    fclose(pad);
    fclose(draft.templates);
    draft.templates = nullptr;
    return 0;
}
