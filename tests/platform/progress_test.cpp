// The analysis's running account as a person sees it: on a terminal one
// progress line written over in place, every other message below it on a
// line of its own; into a pipe the held lines written a block at a time. Each
// case runs in a child whose standard output and error are a pseudo-terminal
// (raw, so the bytes arrive as written) or a pipe, read back whole here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace {

// Runs `messages` in a child writing to a terminal (or a pipe); gives the bytes.
std::string Written(void (*messages)(), bool terminal) {
    int reader = -1, writer = -1;
    if (terminal) {
        reader = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_EQ(grantpt(reader), 0);
        EXPECT_EQ(unlockpt(reader), 0);
        writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
        termios raw;
        tcgetattr(writer, &raw);
        cfmakeraw(&raw);
        tcsetattr(writer, TCSANOW, &raw);
    } else {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        reader = ends[0];
        writer = ends[1];
    }
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        close(reader);
        dup2(writer, STDOUT_FILENO);
        dup2(writer, STDERR_FILENO);
        messages();
        fflush(stdout);
        _exit(0);
    }
    close(writer);
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;  // EIO: the terminal's other side has closed
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(reader);
    waitpid(child, nullptr, 0);
    return bytes;
}

void AnalysisOnATerminal() {
    ShowProgress("ten");
    ShowProgress("twelve");
    ShowProgress("x");
    ReportFailure("wrong");
    ShowProgress("again");
    PutLine("done");
}

TEST(ProgressLine, IsWrittenOverInPlaceAndOtherMessagesStandBelowIt) {
    EXPECT_EQ(Written(AnalysisOnATerminal, true),
              "\rten\rtwelve\rx     \nquv: wrong\n\ragain\ndone\n");
}

// The pipe gets no progress line, and the held lines only when they are
// flushed: the marks written past the stream show where they arrived. The
// stream is a fresh one, buffered as a pipe's is from the start (the test's
// own output may have been a terminal's, buffered by the line).
void AnalysisIntoAPipe() {
    stdout = fdopen(STDOUT_FILENO, "w");
    ShowProgress("ten");
    PutHeldLine("a");
    PutHeldLine("b");
    if (write(STDOUT_FILENO, "|", 1) != 1) _exit(1);
    FlushMessages();
    PutLine("c");
    if (write(STDOUT_FILENO, "|", 1) != 1) _exit(1);
}

TEST(ProgressLine, IntoAPipeTheLinesAreHeldAndWrittenInBlocks) {
    EXPECT_EQ(Written(AnalysisIntoAPipe, false), "|a\nb\nc\n|");
}

}  // namespace
