// The reply-mark command of both views.
//
// Only the messages can be answered: a draft for a login, a room header or a
// notice would have nothing to reply to, and its row has no place to show
// the mark. Nor can the user's own sent mail, which is a mail entry too.
// Refusing the command there (with a beep, so the user knows the key was
// read) keeps such marks from being made; marks that an older map file
// already holds on other entries are left as they are.
#include "browser/reply_mark.h"

#include "analysis/sent_mail.h"
#include "logstore/entry_kind.h"
#include "platform/terminal.h"

void ToggleReplyMark(LogMap& map, int32_t e) {
    if (!HasMapEntry(map, e) || !IsReplyableKind(KindOf(map, e)) || IsOwnSentMail(map, e)) {
        Beep();
        return;
    }
    ChangeReplyMark(map, e, MarkOp::Toggle);
}
