#!/usr/bin/env python3
"""Writes the shipped files in data/ (quv.CFG, quv.KEY, quv.PTO, quv.HP and
demo.log) as Shift-JIS with CR LF line ends, from the readable forms in
data_files.py and demo_log.py, and checks them first:

- every line encodes, and stays below 80 bytes (80 for the log);
- no template line of the settings file holds a double-byte character whose
  second byte is a backslash (it would be taken as an escape);
- every kind the demo log marks is an entry kind.

Run it after changing either source file; the files it writes are committed.
It prints the sequence of entry kinds the demo log is written to show: the
analysis itself is checked against that sequence by
tests/analysis/demo_log_test.cpp, which must be updated with it.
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
                if k + 1 < len(b) and b[k + 1] == 0x5C:
                    fail("settings line %d: %r has a backslash as a second byte" % (number, line))
                k += 2
            else:
                k += 1


def check_log(items):
    lines, kinds = [], []
    for item in items:
        kind, line = item if isinstance(item, tuple) else (None, item)
        if kind:
            if kind not in KIND:
                fail("demo.log line %d: no entry kind %r" % (len(lines) + 1, kind))
            kinds.append(kind)
        lines.append(sjis(line))
    check_short("demo.log", [b.decode("cp932") for b in lines], 81)
    return lines, kinds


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
