// The drafts of a generated log, with the shipped settings and every message
// marked, read the way a terminal program sends them: each draft must bring
// the service to the place where its message was read (forum and room, PATIO,
// HomeParty, board, mail) and answer that message, quote the message and
// nothing of the session around it, hold no control byte, and name the sender
// and the subject as the header gave them; the user's own sent mail is not
// answered. One line on standard output gives the figures.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "pad/pad_writer.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "support/generated_log.h"
#include "support/test_files.h"
#include "support/test_map.h"
#include "text/text.h"

namespace {

using generated_log::Message;
using generated_log::Place;

/// Where the terminal program has brought the service by the lines sent so far.
struct Terminal {
    std::string area;  ///< a forum's name, "PATIO:" or "HP:" and the owner, "BUL", "MAIL"
    int room = 0;      ///< the conference room chosen, 0 for none
};

/// What is wrong with the drafts, draft by draft.
struct Figures {
    int drafts = 0;         ///< drafts in the pad
    int forumDrafts = 0;    ///< of them answering forum and PATIO messages
    int wrongRoom = 0;      ///< forum drafts whose room is not the message's
    int wrongArea = 0;      ///< drafts sent elsewhere than where the message was read
    int wrongNumber = 0;    ///< drafts answering another message number
    int goGo = 0;           ///< lines beginning "GO GO"
    int controlBytes = 0;   ///< drafts holding a control byte (or a lone CR or LF)
    int quotedSession = 0;  ///< drafts quoting lines after the message (prompts, replies)
    int quoteDiffers = 0;   ///< drafts whose quote is not the message otherwise
    int sentAnswered = 0;   ///< drafts answering the user's own sent mail
    int wrongSubject = 0;   ///< drafts whose Re: line is not the message's subject
    int wrongName = 0;      ///< forum drafts whose greeting does not name the sender
    int placeholders = 0;   ///< MOVE lines the user must complete
    std::string leaving;    ///< what the pad writer printed
};

// The line as the line reader gives it: bytes below 0x20 vanish but a tab,
// and a backspace takes the byte before it.
std::string Clean(const std::string& raw) {
    std::string line;
    for (char c : raw) {
        auto byte = static_cast<uint8_t>(c);
        if (byte == 0x08) {
            if (!line.empty()) line.pop_back();
        } else if (byte >= 0x20 || byte == '\t') {
            line += c;
        }
    }
    return line;
}

bool HoldsControlBytes(const std::string& draft) {
    for (size_t k = 0; k < draft.size(); ++k) {
        auto byte = static_cast<uint8_t>(draft[k]);
        if (byte == '\r' && k + 1 < draft.size() && draft[k + 1] == '\n') continue;
        if (byte == '\n' && k > 0 && draft[k - 1] == '\r') continue;
        if (byte < 0x20 && byte != '\t') return true;
    }
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

bool Begins(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

// Where a draft must bring the service.
Terminal PlaceOf(const Message& m) {
    std::string owner = m.area.empty() ? "????????" : m.area;
    switch (m.place) {
        case Place::Forum: return {m.area, m.room};
        case Place::Patio: return {"PATIO:" + owner, m.room};
        case Place::HomeParty: return {"HP:" + owner, 0};
        case Place::Board: return {"BUL", 0};
        default: return {"MAIL", 0};
    }
}

// Follows the header lines of one draft; gives the number answered (or
// mailed to) and the Re: line.
void Send(const std::vector<std::string>& header, Terminal& at, std::string& answered,
          std::string& subject, Figures& f) {
    for (const std::string& line : header) {
        if (Begins(line, "GO GO")) ++f.goGo;
        if (Begins(line, "GO ")) {
            std::string to = line.substr(3);
            at = {to == "PATIO" ? "PATIO?" : to == "HP" ? "HP?" : to, 0};
        } else if (Begins(line, "MOVE ")) {
            at = {at.area.substr(0, at.area.find_first_of("?:")) + ":" + line.substr(5), 0};
            if (line == "MOVE ????????") ++f.placeholders;
        } else if (Begins(line, "MES ")) {
            at.room = std::stoi(line.substr(4));
        } else if (line == "MAIL" || line == "BUL") {
            at = {line, 0};
        } else if (Begins(line, "RE ") || Begins(line, "WRITE ")) {
            answered = line.substr(line.find(' ') + 1);
        } else if (Begins(line, "Re:") && subject.empty()) {
            subject = line;
        }
    }
}

void CheckDraft(const std::string& draft, const Message& m, Terminal& at, Figures& f) {
    if (HoldsControlBytes(draft)) ++f.controlBytes;
    std::vector<std::string> lines = Lines(draft);
    size_t quote = 0;
    while (quote < lines.size() && !Begins(lines[quote], ">")) ++quote;
    std::vector<std::string> header(lines.begin(), lines.begin() + quote);
    std::vector<std::string> quoted;
    for (size_t k = quote; k < lines.size() && Begins(lines[k], ">"); ++k)
        quoted.push_back(lines[k]);

    std::vector<std::string> expected;
    for (const std::string& line : m.lines) expected.push_back(">" + Clean(line));
    if (quoted.size() > expected.size() &&
        std::equal(expected.begin(), expected.end(), quoted.begin()))
        ++f.quotedSession;
    else if (quoted != expected)
        ++f.quoteDiffers;

    std::string answered, subject;
    Send(header, at, answered, subject, f);
    Terminal want = PlaceOf(m);
    bool forum = m.place == Place::Forum || m.place == Place::Patio;
    if (forum) ++f.forumDrafts;
    if (forum && at.room != want.room) ++f.wrongRoom;
    if (at.area != want.area) ++f.wrongArea;
    std::string number = m.place == Place::Mail ? m.area : std::to_string(m.number);
    if (answered != number) ++f.wrongNumber;
    if (m.place != Place::SentMail && subject != "Re:" + m.subject) ++f.wrongSubject;
    // The shipped forum sections greet the sender by name.
    if (forum && (quote == 0 || !Begins(header.back(), m.name + Sjis("さん、こんにちは。"))))
        ++f.wrongName;
}

Figures DraftEveryMessage(const generated_log::Log& log, const std::string& dir) {
    Figures f;
    test_files::TestMap map(200000, log.text);
    Rooms = {};
    {
        test_files::CapturedStdout quiet;
        EXPECT_EQ(AnalyseLog(map.map), 0);
        quiet.Take();
    }
    size_t marked = 0;
    for (int32_t e = 1; HasMapEntry(map.map, e); ++e) {
        if (!IsReplyableKind(KindOf(map.map, e))) continue;
        ChangeReplyMark(map.map, e, MarkOp::Set);
        ++marked;
    }
    EXPECT_EQ(marked, log.messages.size()) << "the analysis finds every message written";
    std::string pad = dir + "/quv.PAD";
    CopyText(TheSettings.PadFile, sizeof TheSettings.PadFile, pad.c_str());
    {
        test_files::CapturedStdout leaving;
        WritePads(map.map);
        f.leaving = leaving.Take();
    }

    std::string text = test_files::ReadFile(pad);
    Terminal at;
    size_t next = 0;
    for (size_t from = 0, end; (end = text.find("/POST\r\n", from)) != std::string::npos;
         from = end + 7) {
        std::string draft = text.substr(from, end - from);
        ++f.drafts;
        // Sent mail is not drafted; when it is, the draft quotes its divider.
        while (next < log.messages.size() && log.messages[next].place == Place::SentMail) {
            if (draft.find(">" + log.messages[next].lines[0]) != std::string::npos) break;
            ++next;
        }
        if (next == log.messages.size()) break;
        const Message& m = log.messages[next++];
        if (m.place == Place::SentMail) {
            ++f.sentAnswered;
            continue;
        }
        CheckDraft(draft, m, at, f);
    }
    return f;
}

TEST(GeneratedLog, EveryDraftAnswersTheMessageItQuotes) {
    generated_log::Log log = generated_log::Generate(17, 600 * 1024);
    test_files::TempDir dir;
    CopyText(ProgramPath, sizeof ProgramPath, QUV_DATA "/quv");
    ASSERT_EQ(ReadSettings(ProgramPath), 0);
    Figures f = DraftEveryMessage(log, dir.path);

    size_t answerable = 0;
    for (const Message& m : log.messages) answerable += m.place != Place::SentMail ? 1 : 0;
    const std::pair<const char*, int> faults[] = {
        {"wrong room", f.wrongRoom},       {"wrong place", f.wrongArea},
        {"wrong number", f.wrongNumber},   {"GO GO", f.goGo},
        {"control bytes", f.controlBytes}, {"quoted session", f.quotedSession},
        {"other quote", f.quoteDiffers},   {"sent mail answered", f.sentAnswered},
        {"wrong subject", f.wrongSubject}, {"wrong name", f.wrongName},
    };
    std::cout << "drafts " << f.drafts << " of " << answerable << " messages, " << f.forumDrafts
              << " of them forum drafts; MOVE ???????? " << f.placeholders;
    for (const auto& [what, count] : faults) {
        std::cout << "; " << what << " " << count;
        EXPECT_EQ(count, 0) << what;
    }
    std::cout << "\n";
    EXPECT_EQ(static_cast<size_t>(f.drafts), answerable);
    EXPECT_GT(f.forumDrafts, 1000);
    // An owner the log never gave is left for the user, who is told how often.
    EXPECT_GT(f.placeholders, 0);
    EXPECT_NE(f.leaving.find(Sjis("（うち ") + std::to_string(f.placeholders) + Sjis(" 件は")),
              std::string::npos);
}

}  // namespace
