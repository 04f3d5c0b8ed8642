#!/usr/bin/env python3
"""Writes the shipped files in data/ (quv.CFG, quv.KEY, quv.PTO, quv.HP and
demo.log) as Shift-JIS with CR LF line ends, from the readable forms in
data_files.py and demo_log.py, and checks them first:

- every line encodes, and stays below 80 bytes (80 for the log);
- no template line of the settings file holds a double-byte character whose
  second byte is a backslash (it would be taken as an escape);
- every line of the demo log that is meant to open an entry has the shape the
  analysis looks for, no other line has one by accident, and a small model of
  the analysis pass finds exactly the entry kinds the log is written to show.

Run it after changing either source file; the files it writes are committed.
Prints the sequence of entry kinds, which tests/analysis/demo_log_test.cpp
holds as well.
"""
import pathlib
import sys

import data_files
import demo_log

ROOT = pathlib.Path(__file__).resolve().parent.parent

KINDS = ["None", "Login", "ServiceMove", "Mail", "Announcements", "ConferenceRoom",
         "Patio", "BulletinBoard", "DataLibrary", "HomeParty", "OtherService", "Logout",
         "RoomHeader", "ForumMessage", "MailMessage", "HomePartyMessage",
         "BulletinMessage", "PostComment", "EndOfLog", "LoginNotice"]
KIND = {name: value for value, name in enumerate(KINDS)}


def fail(message):
    sys.exit("make_data: " + message)


def sjis(text):
    return text.encode("cp932")


def lines_of(block):
    return block.strip("\n").split("\n")


# ---- line shapes -------------------------------------------------------------
# b is a line as bytes; columns beyond its end hold nothing.

def at(b, i):
    return b[i] if 0 <= i < len(b) else 0


def digit(b, i):
    return 0x30 <= at(b, i) <= 0x39


def capital(b, i):
    return 0x41 <= at(b, i) <= 0x5A


def blank_or_digit(b, i):
    return at(b, i) == 0x20 or digit(b, i)


def read_number(b, i):
    while at(b, i) in b" \t\n\v\f\r" and at(b, i):
        i += 1
    sign = 1
    if at(b, i) in b"+-" and at(b, i):
        sign = -1 if at(b, i) == 0x2D else 1
        i += 1
    value = 0
    while digit(b, i):
        value = (value * 10 + b[i] - 0x30) & 0xFFFFFFFF
        i += 1
    value = (value * sign) & 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value


def s16(value):
    value &= 0xFFFF
    return value - 0x10000 if value >= 0x8000 else value


def is_member_id(b, i):
    if not (capital(b, i) and capital(b, i + 1) and capital(b, i + 2)):
        return False
    if not all(digit(b, i + k) for k in range(3, 8)):
        return False
    return b[i + 3:i + 8] not in (b"00000", b"99999")


def is_date(b, i):
    shape = all(digit(b, i + k) for k in (0, 1, 3, 4, 6, 7)) and at(b, i + 2) == 0x2F \
        and at(b, i + 5) == 0x2F
    return shape and 1 <= s16(read_number(b, i + 3)) <= 12 and 1 <= s16(read_number(b, i + 6)) <= 31


def is_time(b, i):
    shape = all(digit(b, i + k) for k in (0, 1, 3, 4)) and at(b, i + 2) == 0x3A
    return shape and 0 <= s16(read_number(b, i)) <= 23 and 0 <= s16(read_number(b, i + 3)) <= 59


WELCOME = sjis("ようこそNIFTY")


def match_prompt(b):
    first = at(b, 0)
    if first == ord("B"):
        return 4 if b.startswith(b"BBS>") else 0
    if first == ord("C"):
        return 7 if b.startswith(b"CCS(") and at(b, 4) and at(b, 5) == 0x29 and at(b, 6) == 0x3E else 0
    if first == ord("F"):
        return 6 if b.startswith(b"FORUM>") else 0
    if first == ord("H"):
        return 3 if b.startswith(b"HP>") else 0
    if first == ord("L"):
        return 4 if b.startswith(b"LIB>") else 0
    if first == ord("M"):
        return 5 if b.startswith(b"MAIL>") else 0
    if first == ord("P"):
        return 9 if b.startswith(b"PATIO(") and at(b, 6) and at(b, 7) == 0x29 and at(b, 8) == 0x3E else 0
    if first == 0x81:
        return 2 if b.startswith(sjis("＞")) else 0
    if first == 0x82 and b.startswith(WELCOME):
        return 21 if b[len(WELCOME):] in (sjis("-Serveへ"), sjis(" SERVEへ")) else 0
    return 0


COMMANDS = [("GO", "go"), ("BUL", 7), ("MES", 5), ("LIB", 8), ("RTC", 10), ("ANN", 4),
            ("OPT", 10), ("MAIL", 3), ("REA", 0), ("MRE", "mre"), ("BYE", 11), ("SAY", 17),
            ("COM", 17), ("RE", 17), ("MOV", "mov"), ("RX", 5), ("OFF", 11)]
LEAVES_ROOM = {"BUL", "MES", "LIB", "RTC", "ANN", "OPT", "MAIL", "BYE", "MOV", "RX", "OFF"}
TAIL = set(b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz :,-")


class Rooms:
    def __init__(self):
        self.current = 0
        self.wanted = [False] * 21


def classify(b, rooms):
    p = match_prompt(b)
    if p == 0:
        return 0
    if p == 21:
        return KIND["Login"]
    text = b[p:]
    for word, result in COMMANDS:
        if text[:len(word)].upper() == word.encode():
            break
    else:
        return 0
    tail = text[len(word):]
    if any(c not in TAIL for c in tail):
        return 0
    if word == "MRE":
        fail("the demo log holds no MRE command")
    if word == "GO":
        if b" " not in tail:
            return KIND["ServiceMove"]
        target = tail[tail.index(b" ") + 1:].upper()
        return {b"PATIO": 6, b"HP": 9, b"MAIL": 3}.get(target, KIND["ServiceMove"])
    if word in LEAVES_ROOM:
        rooms.current = 0
    if word == "MOV":
        return KIND["HomeParty"] if b[:2].upper() == b"HP" else KIND["Patio"]
    if word in ("MES", "RX"):
        if b" " in tail:
            r = read_number(tail, tail.index(b" ")) & 0xFF
            r = r - 256 if r >= 128 else r
            if 1 <= r <= 20:
                rooms.current = r
                rooms.wanted = [False] * 21
                rooms.wanted[r] = True
        elif word == "MES":
            rooms.wanted = [True] * 21
    return result


def match_room_header(b):
    n = len(b)
    if n < 20 or at(b, 0) != 0x2D or at(b, 1) != 0x20 or not is_date(b, n - 10) \
            or at(b, n - 2) != 0x20 or at(b, n - 1) != 0x2D or b":" not in b:
        return 0
    c = b.index(b":")
    if c < 8 or b[c - 8:c - 3] != b" MES(" or not blank_or_digit(b, c - 3) \
            or not digit(b, c - 2) or at(b, c - 1) != 0x29:
        return 0
    room = s16(read_number(b, c - 3))
    return room if 1 <= room <= 20 else 0


def match_room_banner(b):
    n = len(b)
    if n < 32 or not b.startswith(sjis("－会議室")) or b[n - 2:] != sjis("－") or b":" not in b:
        return 0
    u = b.rindex(b":")
    if u < 5 or b[u - 5:u] != sjis("未読 ") or b":" not in b[:u]:
        return 0
    t = b[:u].rindex(b":")
    if t < 7 or b[t - 7:t] != sjis("発言数 "):
        return 0
    room = s16(read_number(b, 8))
    return room if 1 <= room <= 20 else 0


def match_number_list(b):
    p = match_prompt(b)
    if p in (0, 21):
        return 0
    i = p
    while 1 <= at(b, i) <= 0x20:
        i += 1
    if at(b, i) != ord("#"):
        return 0
    best = 0
    while True:
        i += 1
        v = read_number(b, i)
        if v <= 0:
            return 0
        best = max(best, v)
        while digit(b, i) or 1 <= at(b, i) <= 0x20:
            i += 1
        if at(b, i) == ord(","):
            continue
        return best if at(b, i) == 0 else 0


def match_forum_header(b):
    if at(b, 3) == ord("/"):
        ok = all(digit(b, k) for k in (0, 1, 2, 4, 5, 6)) and b[7:10] == b"   " and is_member_id(b, 10)
        return 3 if ok else 0
    ok = all(digit(b, k) for k in (0, 1, 2, 3, 4, 6, 7, 8, 9, 10)) and at(b, 5) == ord("/") \
        and at(b, 11) == 0x20 and is_member_id(b, 12)
    return 5 if ok else 0


def room_of_second_line(b):
    if at(b, 0) != ord("(") or at(b, 3) != ord(")") or not is_date(b, 7) or not is_time(b, 16):
        return -1
    return s16(read_number(b, 1))


def match_mail_header(b):
    if len(b) not in (54, 43) or not blank_or_digit(b, 0) or not digit(b, 1) or not is_member_id(b, 22):
        return 0
    dated = is_date(b, 40) and is_time(b, 49)
    short = at(b, 34) == ord("/") and all(digit(b, k) for k in (32, 33, 35, 36)) and not is_time(b, 38)
    return s16(read_number(b, 0)) if dated or short else 0


SENT = b"---/ Sent mail /---------------------/"


def is_sent_mail_divider(b):
    return len(b) == 73 and b.startswith(SENT)


def match_home_party_header(b):
    ok = len(b) >= 31 and all(digit(b, k) for k in (0, 1, 2)) and b[3:5] == b"  " and at(b, 5) == ord("[") \
        and is_date(b, 6) and is_time(b, 15) and at(b, 20) == ord("]") and is_member_id(b, 23)
    return s16(read_number(b, 0)) if ok else 0


def match_bulletin_line(b):
    ok = len(b) >= 30 and blank_or_digit(b, 0) and blank_or_digit(b, 1) and digit(b, 2) \
        and b[3:6] == b"   " and is_member_id(b, 6) and b[14:16] == b"  " and blank_or_digit(b, 16) \
        and digit(b, 17) and at(b, 18) == ord("/") and digit(b, 19) and digit(b, 20) and at(b, 21) == 0x20
    ok = ok and 1 <= s16(read_number(b, 16)) <= 12 and 1 <= s16(read_number(b, 19)) <= 31
    return s16(read_number(b, 0)) if ok else 0


def match_login_notice(b):
    ok = len(b) >= 20 and at(b, 0) == 0x20 and blank_or_digit(b, 2) and digit(b, 3) and is_date(b, 6) \
        and b[14:17] == b"   "
    return s16(read_number(b, 1)) if ok else 0


SHAPES = {
    "room header": match_room_header,
    "room banner": match_room_banner,
    "number list": match_number_list,
    "forum header": lambda b: match_forum_header(b) if len(b) > 37 else 0,
    "mail header": match_mail_header,
    "sent-mail divider": is_sent_mail_divider,
    "HomeParty header": match_home_party_header,
    "bulletin line": match_bulletin_line,
    "notice": match_login_notice,
}
# The shapes that tell where a log begins inside a listing; the forum header
# counts there whatever the line's length.
PROBED = [match_room_header, match_forum_header, match_mail_header, is_sent_mail_divider,
          match_home_party_header, match_bulletin_line, match_login_notice]


# ---- a model of the analysis pass, for a log that starts in normal mode -------

def analyse(lines):
    """The kinds of the boundaries the pass appends, with their line numbers."""
    rooms = Rooms()
    found = []
    area, context, last, total, strict, previous = 0, 0, 0, 0, True, 0
    i = 0
    while i < len(lines):
        b, number = lines[i], i
        i += 1
        if not b:
            previous = 0
            continue
        length, previous_length, previous = len(b), previous, len(b)
        if area in (5, 6):
            room = match_room_header(b)
            banner = 0 if room else match_room_banner(b)
            if room or banner:
                r = room or banner
                if rooms.wanted[r]:
                    rooms.wanted[r] = False
                    context, last, total, strict = r, 0, 0, bool(room)
                    previous = 0
                    if room:
                        found.append((number, "RoomHeader"))
                continue
            if match_number_list(b):
                context, last, total, strict, previous = 21, 0, 0, False, 0
                continue
            form = match_forum_header(b) if context > 0 and length > 37 and previous_length == 0 else 0
            if form:
                num = s16(read_number(b, 0))
                shown = s16(read_number(b, form + 1))
                if num < 1 or num > (999 if form == 3 else 65000):
                    continue
                if total == 0:
                    total = shown
                if strict and not (last < num <= total and shown == total):
                    continue
                if i == len(lines):
                    break
                second = lines[i]
                i += 1
                room = room_of_second_line(second)
                if context == 21:
                    context = max(room, 0)
                elif room != context:
                    continue
                last = num
                found.append((number, "ForumMessage"))
                continue
        elif area == 3:
            num = match_mail_header(b)
            if num > 0:
                if last and num >= last:
                    continue
                second = lines[i]
                i += 1
                if second.startswith(sjis("    題名：")):
                    last = num
                    found.append((number, "MailMessage"))
                continue
            if is_sent_mail_divider(b):
                found.append((number, "MailMessage"))
                continue
        recognised = {1: (match_login_notice, "LoginNotice"), 7: (match_bulletin_line, "BulletinMessage"),
                      9: (match_home_party_header, "HomePartyMessage")}.get(area)
        if recognised:
            num = recognised[0](b)
            if num > 0:
                if (num > last) if area == 9 else (last == 0 or num < last):
                    last = num
                    found.append((number, recognised[1]))
                continue
        code = classify(b, rooms)
        if code:
            if code != 17:
                area = code
            found.append((number, KINDS[code]))
            context, last, total = 0, 0, 0
    return found


# ---- checks -------------------------------------------------------------------

def check_short(name, lines, limit):
    for number, line in enumerate(lines, 1):
        if len(sjis(line)) >= limit:
            fail("%s line %d is %d bytes long" % (name, number, len(sjis(line))))


def check_templates(lines):
    """Template lines (6 to 16, and every line of a section) must not hold a
    double-byte character whose second byte is a backslash."""
    in_section = False
    for number, line in enumerate(lines, 1):
        if line.startswith("["):
            in_section = True
            continue
        if not line:
            in_section = False
        if not (6 <= number <= 16 or in_section):
            continue
        b = sjis(line)
        k = 0
        while k < len(b):
            if 0x81 <= b[k] <= 0x9F or 0xE0 <= b[k] <= 0xFC:
                if at(b, k + 1) == 0x5C:
                    fail("settings line %d: %r has a backslash as a second byte" % (number, line))
                k += 2
            else:
                k += 1


def check_log(items):
    lines, wanted = [], []
    for item in items:
        kind, line = item if isinstance(item, tuple) else (None, item)
        if kind:
            wanted.append((len(lines), kind))
        lines.append(sjis(line))
    check_short("demo.log", [b.decode("cp932") for b in lines], 81)
    # Every header line has its shape, and no other line has one.
    meant = {"ForumMessage": "forum header", "MailMessage": ("mail header", "sent-mail divider"),
             "HomePartyMessage": "HomeParty header", "BulletinMessage": "bulletin line",
             "LoginNotice": "notice", "RoomHeader": "room header"}
    kind_at = dict(wanted)
    for number, b in enumerate(lines):
        shapes = [name for name, test in SHAPES.items() if test(b)]
        expected = meant.get(kind_at.get(number))
        expected = (expected,) if isinstance(expected, str) else expected or ()
        for shape in shapes:
            if shape not in expected and shape not in ("room banner", "number list"):
                fail("demo.log line %d has the shape of a %s by accident: %s"
                     % (number + 1, shape, b.decode("cp932")))
        if expected and not set(expected) & set(shapes):
            fail("demo.log line %d is no %s: %s" % (number + 1, " or ".join(expected), b.decode("cp932")))
    # ProbeArea must stop at the welcome line: no header shape comes first.
    for b in lines[:10]:
        if match_prompt(b):
            break
        if any(test(b) for test in PROBED):
            fail("the demo log would be read as a listing")
    found = analyse(lines)
    if found != wanted:
        for a, b in zip(found + [None] * len(wanted), wanted + [None] * len(found)):
            if a != b:
                fail("entry kinds differ: the model finds %r where the log means %r" % (a, b))
    return lines, [kind for _, kind in wanted]


def write(name, lines):
    (ROOT / "data" / name).write_bytes(b"".join(sjis(line) + b"\r\n" for line in lines))


def main():
    key, cfg = lines_of(data_files.KEY), lines_of(data_files.CFG)
    check_short("quv.KEY", key, 80)
    check_short("quv.CFG", cfg, 80)
    check_templates(cfg)
    log, kinds = check_log(demo_log.LOG)
    write("quv.KEY", key)
    write("quv.CFG", cfg)
    write("quv.PTO", lines_of(data_files.PTO))
    write("quv.HP", lines_of(data_files.HP))
    (ROOT / "data" / "demo.log").write_bytes(b"".join(b + b"\r\n" for b in log))
    print(" ".join(["None"] + kinds + ["EndOfLog"]))


if __name__ == "__main__":
    main()
