// The entry out of the browser: piped to a command, appended to a file,
// copied to the terminal's clipboard, from either view.
//
// Each acts on the entry the view stands on (under the bar, or shown) and
// takes its text as everything that takes an entry out of quv does
// (logstore/entry_text.h): whole lines, cleaned, in the locale's set with LF
// line ends; the clipboard gets UTF-8, as OSC 52 wants. What the user types
// at the prompt is the screen's text (CP932) and is turned into the locale's
// set before it names a command or a file.
#pragma once

#include "browser/commands.h"
#include "browser/session.h"

/// The prompts of the pipe and the save: the command, and the file name
/// (offered: the log's name, a "-", the entry's number and ".txt", in the
/// current directory).
extern const CommandPrompt PipePrompt;
extern const CommandPrompt SavePrompt;

/// The map file is saved, the terminal handed to `sh -c` and the entry fed
/// to its standard input; a key brings the view back, with the command's
/// status on the bottom row when it failed.
Outcome PipeEntry(Browser& b);
/// Appends the entry to the file named; says how many lines went where, or
/// why nothing did (a file quv reads, as a pad would be, is refused).
Outcome SaveEntry(Browser& b);
/// Sends the entry to the clipboard and says how much was sent.
Outcome CopyEntry(Browser& b);

/// Bytes of UTF-8 text the copy sends at most: its base64 stays under the
/// megabyte some terminals take in one sequence.
constexpr int64_t CopyLimit = 512 * 1024;
