// The user's own sent mail, told by the first line of its mail entry.
#include "analysis/sent_mail.h"

#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "text/line_reader.h"

bool IsOwnSentMail(LogMap& map, int32_t e) {
    if (e < 1 || static_cast<uint32_t>(e) > map.count || KindOf(map, e) != EntryKind::MailMessage)
        return false;
    long at = ftell(map.log);
    SeekEntry(map, e);
    char line[LineBufferSize];
    int16_t length = ReadLine(map.log, line);
    fseek(map.log, at, SEEK_SET);
    return length > 0 && IsSentMailDivider(line, length) > 0;
}
