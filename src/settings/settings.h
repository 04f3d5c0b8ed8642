// The settings: the user's choices for the whole run, from the settings file
// beside the program (its path with the extension "CFG").
//
// The first 18 lines are positional: a line's meaning is its number. A line
// read as a word keeps its first word (so a comment may follow a blank), a
// whole-line setting keeps the line as the reader gave it, and a number line
// is read with ReadNumber and cut to the field's width. Empty lines and lines
// past the end of the file leave the default. Values longer than a field are
// cut at its capacity. After line 18 the same file holds the template
// sections, which only the pad writer reads.
#pragma once
#include <cstdint>

/// The settings record, filled once at start-up and only read afterwards.
struct Settings {
    char MapDirectory[80];       ///< 1: directory of the map files; empty: beside the log
    int16_t PadNaming;           ///< 2: 0: every pad is ".PAD"; else the extension follows the area
    char PadFile[80];            ///< 3: the one pad file, or the file part for drafts without area
    char PadDirectory[80];       ///< 4: directory of the per-area pad files; empty: PadFile only
    char QuotePrefix[32];        ///< 5: written before every quoted line
    char MailClosing[81];        ///< 6: closing template of a mail draft
    char MessageClosing[81];     ///< 7: closing template of every other draft
    char AreaTemplate[41];       ///< 8: header written when the drafts enter an area
    char RoomTemplate[41];       ///< 9: header written before a forum message (its room)
    char PatioTemplate[41];      ///< 10: header written when the drafts enter a PATIO
    char HomePartyTemplate[41];  ///< 11: header written when the drafts enter a HomeParty
    char MailTemplate[81];       ///< 12: header of a mail draft
    char MessageTemplate[81];    ///< 13: header of a message draft
    char PatioMessageTemplate[81];      ///< 14: header of a message draft in a PATIO
    char HomePartyMessageTemplate[81];  ///< 15: header of a HomeParty message draft
    char ShortTemplate[81];             ///< 16: header of a draft that follows one of its kind
    uint8_t StrictNumbering;            ///< 17: non-zero: forum message numbers must rise
    int16_t PageOverlap;  ///< 18: lines kept on the screen when the contents view pages
};

/// The settings of the run.
extern Settings TheSettings;

/// Sets every field to its default (empty texts, StrictNumbering 1, PageOverlap 1).
void ResetSettings();

/// Reads the settings file named after `programPath`; 0, or -1 with its
/// message when the file cannot be opened.
int16_t ReadSettings(const char* programPath);
