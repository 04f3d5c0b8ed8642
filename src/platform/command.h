// Commands the user runs from quv: `sh -c` with a pipe on its standard input,
// the terminal and quv's standard output and error its own.
//
// While the command runs, quv stands aside as system(3) does: Ctrl-C and
// Ctrl-\ are the command's (quv ignores them), Ctrl-Z stops quv with it, and
// a command that stops reading costs quv nothing but the rest of the text
// (a broken pipe is no failure of quv's). The command gets the signals as
// a shell would give them, whatever quv does with them.
#pragma once
#include <cstdio>

/// A command started by StartCommand.
struct ChildCommand {
    int pid;      ///< its process; 0 when none runs
    FILE* input;  ///< its standard input, written by quv; null once closed
};

/// Starts `command` under /bin/sh -c, with `child.input` on its standard
/// input; false (errno set, nothing running) when it cannot be started.
bool StartCommand(const char* command, ChildCommand& child);

/// What became of a command: it exited with a status, or a signal ended it.
struct CommandEnd {
    bool exited;  ///< it exited (else a signal ended it)
    int code;     ///< its exit status, or the number of the signal
};

/// Closes the command's input, waits for it to end and gives how it ended.
CommandEnd FinishCommand(ChildCommand& child);
