// A generator of capture logs for tests that need every kind of message many
// times over: sessions that visit forums (rooms read after a room header,
// after a banner, by a list of numbers, right after a move), PATIOs and
// HomeParties (entered with and without the owner's ID), the bulletin board
// and mail (with the user's reply session after it and the user's own sent
// mail), and message bodies with colour codes, a backspace, tabs, long lines,
// Japanese-style quotes and header fields whose widths differ.
//
// Beside the log it gives, for every message in the order of the log, what a
// reply to it must know: where it was read (forum and room, PATIO or
// HomeParty owner, board, mail sender), its number, the sender's handle, the
// subject without reply prefixes, and its lines as the log holds them. The
// lines of the session around the messages (prompts, commands, what the user
// typed) are never part of a message. Everything is drawn from a seeded
// sequence, so one seed always gives one log.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/sjis.h"

namespace generated_log {

/// Where a message was read.
enum class Place : uint8_t { Forum, Patio, HomeParty, Board, Mail, SentMail };

/// One message of the log.
struct Message {
    Place place;          ///< where it was read
    std::string area;     ///< forum name, owner ID (empty when never given), "BUL", sender ID
    int room;             ///< conference room of a forum or PATIO message, else 0
    int number;           ///< message or mail number
    std::string name;     ///< the sender's handle, Shift-JIS; empty for the board
    std::string subject;  ///< the subject without reply prefixes, cut to 40 bytes
    std::vector<std::string> lines;  ///< the message's lines in the log, control bytes included
};

/// A generated log.
struct Log {
    std::string text;               ///< the log's bytes, CR LF line ends
    std::vector<Message> messages;  ///< its messages in order
};

namespace detail {

/// Texts drawn from, converted to Shift-JIS once.
struct Words {
    std::vector<std::string> forums, names, mailNames, subjects, bodies, titles;
    std::string welcome, fullSpace, prompt, topics, sysop, board, hp, hpList, patio, patioAsk,
        mailNew, title, writeAsk, sent, to, comment, welcomeTo, posted, registered;
    Words() {
        forums = {"FMUSIC", "FKAIDO", "FPANYA", "FGAME", "FTRAIN"};
        for (const char* s :
             {"旅がらす", "ちどり", "街道おやじ", "山田　花子", "ｹﾞｰﾑ好き", "Taro", "こむぎ",
              "長い名前の会員です", "とても長い名前の会員さん", "ﾀﾛｳ", "石窯"})
            names.push_back(Sjis(s));
        for (const char* s : {"ちどり", "街道おやじ", "こまどり", "ﾊﾅｺ", "Jiro"})
            mailNames.push_back(Sjis(s));
        for (const char* s :
             {"品川から川崎まで", "ゲームの話題", "Re:お返事", "Re:Re:オフ会の件", "RE^2:新しい曲",
              "箱根越えの服装", "冬の二次発酵", "Question", "質問です（初心者）",
              "とても長い題名なので四十バイトを超えますね", "ﾃｽﾄです"})
            subjects.push_back(Sjis(s));
        for (const char* s :
             {"　先週の日曜日、品川から川崎まで歩いてきました。",
              "八ツ山橋を渡ったあたりから急に旧道らしくなって、",
              "データライブラリの１番に登録しましたので、よろしければどうぞ。",
              "雨の後はかなり滑ると聞きました。", "ＦＯＲＵＭの皆さん、こんにちは。",
              "＞引用された行です。", "よろしくお願いします。"})
            bodies.push_back(Sjis(s));
        for (const char* s : {"雑談室", "質問の部屋", "東海道を歩く", "生地と発酵"})
            titles.push_back(Sjis(s));
        welcome = Sjis("ようこそNIFTY-Serveへ");
        fullSpace = Sjis("　");
        prompt = Sjis("＞");
        topics = Sjis("--- 新しいお知らせ ---");
        sysop = Sjis("シスオペ：宿場 番頭（KDS00310）");
        board = Sjis("電子掲示板");
        hp = Sjis("ホームパーティ");
        hpList = Sjis("参加しているホームパーティ  1");
        patio = Sjis("パティオ");
        patioAsk = Sjis("移動するパティオのオーナーのＩＤを入力して下さい");
        mailNew = Sjis("新しいメールがあります。");
        title = Sjis("    題名：");
        writeAsk = Sjis("本文を入力して下さい(終わりは /E)");
        sent = Sjis("送信しました。");
        to = Sjis("宛先：");
        comment = Sjis("へのコメント");
        welcomeTo = Sjis("へようこそ");
        posted = Sjis("題名：Re:");
        registered = Sjis("発言番号 25 で登録しました。");
    }
};

/// `text` filled to `width` bytes with `fill` (a full-width space) and then
/// ASCII spaces; a longer text stays as it is.
inline std::string Pad(const std::string& text, size_t width, const std::string& fill) {
    size_t fills = text.size() < width ? (width - text.size()) / fill.size() : 0;
    size_t length = text.size() + fills * fill.size();
    std::string padded;
    padded.reserve(length < width ? width : length);
    padded.append(text);
    for (size_t k = 0; k < fills; ++k) padded.append(fill);
    padded.append(length < width ? width - length : 0, ' ');
    return padded;
}

/// The subject as a reply names it: reply prefixes removed, cut to 40 bytes
/// without splitting a character.
inline std::string ReplySubject(std::string s) {
    for (;;) {
        if (s.rfind("Re:", 0) == 0 || s.rfind("RE:", 0) == 0) {
            s.erase(0, 3);
        } else if (s.rfind("RE^2:", 0) == 0) {
            s.erase(0, 5);
        } else {
            break;
        }
    }
    size_t cut = 0;
    for (size_t k = 0; k < s.size();) {
        uint8_t b = static_cast<uint8_t>(s[k]);
        size_t w = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        if (k + w > 40) break;
        k += w;
        cut = k;
    }
    return s.substr(0, cut);
}

struct Generator {
    explicit Generator(uint32_t seed) : state(seed * 2654435761u + 1) {}

    uint32_t state;
    Words w;
    Log log;
    std::string lastHp, lastPatio;  ///< the owner IDs the log gave last
    int forumNumbers[8][21] = {};   ///< the last message number of each forum's room
    int patioNumbers[21] = {};
    int hpNumber = 0;
    int bulletinNumber = 500;

    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Pick(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <class T>
    const T& Any(const std::vector<T>& v) {
        return v[Pick(static_cast<int>(v.size()))];
    }

    void Put(const std::string& line) { log.text += line + "\r\n"; }
    std::string Format(const char* format, int a, int b = 0, int c = 0, int d = 0) {
        char text[96];
        snprintf(text, sizeof text, format, a, b, c, d);
        return text;
    }
    std::string Date() { return Format("96/%02d/%02d", 1 + Pick(12), 1 + Pick(28)); }
    std::string Time() { return Format("%02d:%02d", Pick(24), Pick(60)); }
    std::string Member() {
        return std::string(1, 'A' + Pick(26)) + "BC" + Format("%05d", 10000 + Pick(80000));
    }

    // A body line: Japanese, a quote, a colour code, a backspace, a tab, a long line.
    std::string BodyLine() {
        switch (Pick(12)) {
            case 0: return "\x1b[1;33m" + Any(w.bodies) + "\x1b[0m";
            case 1: return "Thanks, see you!\x08?";
            case 2: return "item\tprice\t" + Any(w.bodies);
            case 3: return Any(w.bodies) + Any(w.bodies);  // longer than a screen row
            case 4: return ">" + Any(w.bodies);
            default: return Any(w.bodies);
        }
    }

    // The body of a message and the empty line that ends it, after the lines given.
    void Body(Message& m) {
        int lines = 1 + Pick(5);
        for (int k = 0; k < lines; ++k) {
            if (Chance(8)) {
                // A Japanese-style quote with an empty quoted line in it.
                m.lines.push_back(w.prompt + Any(w.bodies));
                m.lines.push_back(w.prompt);
                m.lines.push_back(w.prompt + Any(w.bodies));
            } else {
                m.lines.push_back(Chance(10) ? std::string() : BodyLine());
            }
        }
        m.lines.push_back("");
        for (const std::string& line : m.lines) Put(line);
        log.messages.push_back(m);
    }

    // The line after a forum or PATIO header.
    std::string SecondLine(int room, int commentTo) {
        std::string line =
            Format(Chance(25) ? "(%2d)   " : "(%02d)   ", room) + Date() + " " + Time();
        if (commentTo > 0) line += Format("   %d", commentTo) + w.comment;
        return line;
    }

    void ForumMessages(Place place, const std::string& area, int room, int* last, int count,
                       bool longForm) {
        int total = *last + count + Pick(3);
        for (int k = 0; k < count; ++k) {
            int number = ++*last;
            Message m{place, area, room, number, Any(w.names), Any(w.subjects), {}};
            // Most name fields are 16 bytes; some are narrower or wider.
            static const size_t Widths[] = {16, 16, 16, 16, 12, 14, 15, 17, 20};
            size_t width = Widths[Pick(9)];
            std::string name = Pad(m.name, width, w.fullSpace);
            std::string head;
            for (;;) {
                // A header fits a row of the screen it was read on.
                head = longForm ? Format("%05d/%05d ", number, total) + Member() + "  " + name +
                                      " " + m.subject
                                : Format("%03d/%03d   ", number, total) + Member() + "  " + name +
                                      "  " + m.subject;
                if (head.size() < 80) break;
                m.subject = Any(w.subjects);
            }
            m.subject = ReplySubject(m.subject);
            if (k == 0) Put("");
            m.lines = {head, SecondLine(room, Chance(30) && number > 1 ? number - 1 : 0)};
            Body(m);
        }
    }

    // What the user does after reading: nothing, a prompt, or a comment.
    void AfterReading(const std::string& prompt) {
        int what = Pick(4);
        if (what == 1) {
            Put(prompt);
        } else if (what == 2) {
            Put(prompt + "RE 3");
            Put(w.posted + Any(w.subjects));
            Put(w.writeAsk);
            Put(Any(w.bodies));
            Put("/E");
            Put(w.registered);
            Put("");
        }
    }

    void RoomHeader(const std::string& forum, int room) {
        std::string head = "- " + (forum.empty() ? std::string() : forum + " ") +
                           Format("MES(%2d):", room) + Any(w.titles);
        Put(Pad(head, 53, " ") + " " + Date() + " -");
    }

    void Banner(int room) {
        Put(Sjis("－会議室") + Format("%2d ", room) + Any(w.titles) + Sjis("  発言数 :") +
            Format("%d", 9) + Sjis("  未読 :") + Format("%d", 2) + Sjis(" －"));
    }

    void ForumVisit(const std::string& from) {
        int f = Pick(static_cast<int>(w.forums.size()));
        const std::string& forum = w.forums[f];
        Put(from + "GO " + forum);
        Put("");
        Put(w.sysop);
        Put("");
        Put("FORUM>");
        int reads = 1 + Pick(3);
        for (int r = 0; r < reads; ++r) {
            int room = 1 + Pick(20);
            int* last = &forumNumbers[f][room];
            if (*last > 960) *last = 0;
            int how = r == 0 ? Pick(2) : Pick(3);
            if (how == 2) {
                // Read by number: one room's messages, named by the list.
                Put(Format("FORUM>#%d,%d", *last + 1, *last + 3));
            } else {
                Put(Format("FORUM>MES %d", room));
                if (how == 0)
                    RoomHeader(forum, room);
                else
                    Banner(room);
            }
            ForumMessages(Place::Forum, forum, room, last, 1 + Pick(5), Chance(10));
            AfterReading("FORUM>");
        }
        if (Chance(30)) {
            ForumVisit("FORUM>");
            return;
        }
        Put("FORUM>TOP");
        Put(w.prompt);
    }

    void PatioVisit() {
        static const char* const Owners[] = {"PQR04521", "STU67890"};
        Put(w.prompt + "GO PATIO");
        Put("");
        Put(w.patio);
        Put("");
        Put(w.patioAsk);
        std::string owner = lastPatio;
        if (Chance(75) || (lastPatio.empty() && Chance(50))) {
            owner = lastPatio = Owners[Pick(2)];
            Put(Sjis("：") + owner);
        } else {
            Put(Sjis("：") + "1");  // chosen from the list: no ID in the log
        }
        Put("");
        Put(Any(w.titles) + w.welcomeTo);
        Put("PATIO(R)>");
        int reads = 1 + Pick(2);
        for (int r = 0; r < reads; ++r) {
            int room = 1 + Pick(5);
            int* last = &patioNumbers[room];
            Put(Format("PATIO(R)>MES %d", room));
            if (Chance(70))
                RoomHeader("", room);
            else
                Banner(room);
            ForumMessages(Place::Patio, owner, room, last, 1 + Pick(4), true);
            AfterReading("PATIO(R)>");
        }
        Put("PATIO(R)>TOP");
        Put(w.prompt);
    }

    void HomePartyVisit() {
        static const char* const Owners[] = {"KLM20931", "MNO24680"};
        Put(w.prompt + "GO HP");
        Put("");
        Put(w.hp);
        Put(w.hpList);
        std::string owner = lastHp;
        if (Chance(70)) {
            owner = lastHp = Owners[Pick(2)];
            Put("  " + owner + "  " + Any(w.titles));
            Put("HP>MOVE " + owner);
        } else {
            Put("HP>MOVE 1");  // chosen from the list: no ID at the move
        }
        Put("");
        Put("HP>REA");
        int count = 1 + Pick(4);
        for (int k = 0; k < count; ++k) {
            int number = ++hpNumber;
            if (hpNumber > 990) hpNumber = 0;
            Message m{Place::HomeParty, owner, 0, number, Any(w.names), Any(w.subjects), {}};
            std::string head = Format("%03d  [", number) + Date() + " " + Time() + "]  " +
                               Member() + "      " + m.name + "  ";
            while (head.size() + m.subject.size() >= 80) m.subject = Any(w.subjects);
            if (k == 0) Put("");
            m.lines = {head + m.subject};
            m.subject = ReplySubject(m.subject);
            Body(m);
        }
        Put("HP>TOP");
        Put(w.prompt);
    }

    void BoardVisit() {
        Put(w.prompt + "BUL");
        Put("");
        Put(w.board);
        Put("BBS>REA");
        int count = 1 + Pick(4);
        if (bulletinNumber < 20) bulletinNumber = 500;
        for (int k = 0; k < count; ++k) {
            int number = --bulletinNumber;
            Message m{Place::Board, "BUL", 0, number, "", Any(w.subjects), {}};
            if (k == 0) Put("");
            m.lines = {Format("%3d   ", number) + Member() +
                       Format("  %2d/%02d ", 1 + Pick(12), 1 + Pick(28)) + Time() + "   " +
                       m.subject};
            m.subject = ReplySubject(m.subject);
            Body(m);
        }
        // Back at the top: after E, or dropped there by the service.
        if (Chance(70)) Put("BBS>E");
        Put(w.prompt);
    }

    void MailVisit() {
        Put(w.prompt + (Chance(50) ? "MAIL" : "GO MAIL"));
        Put("");
        Put(w.mailNew);
        Put("MAIL>REA");
        int count = 1 + Pick(3);
        std::string sender;
        for (int number = count; number >= 1; --number) {
            sender = Member();
            Message m{Place::Mail, sender, 0, number, Any(w.mailNames), Any(w.subjects), {}};
            std::string name = Pad(m.name, 16, w.fullSpace);
            std::string list =
                Chance(70) ? Format("%2d  ", number) + name + "  " + sender + std::string(10, ' ') +
                                 Date() + " " + Time()
                           : Format("%2d  ", number) + name + "  " + sender +
                                 Format("  %02d/%02d  ", 1 + Pick(12), 1 + Pick(28)) + Sjis("既読");
            if (number == count) Put("");
            m.lines = {list, w.title + m.subject, ""};
            m.subject = ReplySubject(m.subject);
            Body(m);
        }
        if (Chance(50)) {
            // The user answers at once; the service then shows what was sent.
            Put("MAIL>WRITE " + sender);
            Put(w.posted + Any(w.subjects));
            Put(w.writeAsk);
            Put(Any(w.bodies));
            Put("/E");
            Put(w.sent);
            Put("");
            Put("MAIL>SENT");
            Message m{Place::SentMail, sender, 0, 0, "", "", {}};
            m.lines = {Pad("---/ Sent mail /---------------------/ " + Date() + " " + Time() + " ",
                           73, "-"),
                       w.to + sender, Any(w.bodies), ""};
            for (const std::string& line : m.lines) Put(line);
            log.messages.push_back(m);
        }
        Put("MAIL>TOP");
        Put(w.prompt);
    }

    void Session() {
        Put("ATDT 03-0000-0000");
        Put("CONNECT 28800/ARQ/V42BIS");
        Put("");
        Put(w.welcome);
        Put("");
        Put(w.topics);
        Put(" " + Format("%3d", 2) + "  " + Date() + "   " + Any(w.titles));
        Put(" " + Format("%3d", 1) + "  " + Date() + "   " + Any(w.titles));
        Put("");
        Put(w.prompt);
        int visits = 3 + Pick(4);
        for (int k = 0; k < visits; ++k) {
            int what = Pick(10);
            if (what < 4)
                ForumVisit(w.prompt);
            else if (what < 5)
                PatioVisit();
            else if (what < 6)
                HomePartyVisit();
            else if (what < 7)
                BoardVisit();
            else
                MailVisit();
        }
        Put(w.prompt + "BYE");
        Put("");
        Put("NO CARRIER");
        Put("");
    }
};

}  // namespace detail

/// A log of at least `bytes` bytes of whole sessions, the same for one seed.
inline Log Generate(uint32_t seed, size_t bytes) {
    detail::Generator g(seed);
    while (g.log.text.size() < bytes) g.Session();
    return std::move(g.log);
}

}  // namespace generated_log
