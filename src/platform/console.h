// The message service: the program's own messages on standard output.
//
// Messages are Shift-JIS bytes, converted from CP932 so a person can read
// them: on a terminal into the locale's character set (UTF-8 when that set
// cannot show Japanese); into a file or a pipe into the locale's set when it
// can show Japanese, and byte for byte in a Shift-JIS locale or one without
// Japanese. File names are printed as they are, never converted.
//
// A long task (the analysis) keeps a running account: on a terminal one
// progress line that it writes over in place, into a file or a pipe the
// lines it would have shown, held and written a block at a time rather than
// one write each. Any other message ends the progress line first, so a line
// that tells of something wrong always stands on a line of its own, and the
// progress line keeps what it last showed above it.
#pragma once
#include <cstddef>

/// Prints Shift-JIS text, converted for a terminal, without a line end.
void PutText(const char* sjis);

/// Prints a file name byte for byte.
void PutName(const char* name);

/// Ends the current message line.
void EndLine();

/// One line of Shift-JIS text and its line end.
void PutLine(const char* sjis);

/// True when standard output is a terminal.
bool MessagesOnTerminal();

/// PutLine, held back with the lines before it until the next FlushMessages
/// or the next line that is not held.
void PutHeldLine(const char* sjis);

/// Writes out the held lines.
void FlushMessages();

/// On a terminal, writes `sjis` over the progress line (starting it if none
/// is shown); nothing when standard output is no terminal.
void ShowProgress(const char* sjis);

/// A line on standard error as it stands (the usage after a wrong option).
void ReportLine(const char* text);

/// A failure only Linux can have: "quv: " and the text on standard error.
void ReportFailure(const char* text);

/// A failure about one file: "quv: ", the name, ": ", the text and, when
/// `error` is not 0, ": " and its reason (strerror).
void ReportFileFailure(const char* name, const char* text, int error);

/// A failure only Linux can have, with its reason: the text, ": " and strerror.
void ReportFailureBecause(const char* text, int error);

/// Makes a write that the system refuses fail with an error instead of
/// ending the program: a message to a reader that has gone (a pipe whose
/// other end closed; `quv log | head -1` must still save its map file), and a
/// write beyond the file-size limit (ulimit -f), which the pad writer and the
/// map save then handle like a full disk, keeping every file whole.
void IgnoreWriteSignals();

/// From now on the messages go to standard error: the run's standard output
/// carries text of its own (--list, --print, --mbox). Called before the first.
void MessagesToStandardError();

/// While on, the message calls print nothing: a pass that runs while the
/// screen is full (a reload) must not write over it.
void SilenceMessages(bool on);

/// Bytes of caught messages kept.
constexpr size_t CaughtBytes = 256;

/// Messages caught while the screen is full: the lines, in Shift-JIS and the
/// file names as the screen shows them, one after another with two blanks
/// between them, cut where the text is full.
struct CaughtMessages {
    char text[CaughtBytes];  ///< the lines caught so far
    bool lineOpen;           ///< a line has begun and not ended
};

/// While `into` is not null, every message (standard output and the "quv: "
/// lines alike) goes into it instead of being printed: a step that runs
/// under the full screen (a log opened from the shelf) says what it did on
/// the screen's bottom row. Silenced messages stay silent.
void CatchMessages(CaughtMessages* into);
