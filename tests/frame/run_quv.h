// What the tests of whole runs share: quv run in-process as if its binary
// lay in a test's directory, with what it printed captured, and the checks
// every way out must pass.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "fake/fake_terminal.h"
#include "frame/main_sequence.h"
#include "support/test_files.h"

/// What one run did.
struct QuvRun {
    int status;          ///< its exit status
    std::string output;  ///< what it printed on standard output
    std::string errors;  ///< what it printed on standard error
};

/// Runs quv with `arguments` as if its binary were `directory`/quv.
inline QuvRun RunQuvIn(const std::string& directory, std::vector<std::string> arguments) {
    std::vector<char*> argv{const_cast<char*>("quv")};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    test_files::CapturedStdout err(STDERR_FILENO);
    test_files::CapturedStdout out;
    QuvRun run;
    run.status =
        RunMainSequence((directory + "/quv").c_str(), static_cast<int>(argv.size()), argv.data());
    run.output = out.Take();
    run.errors = err.Take();
    EXPECT_FALSE(Fake.cursorHidden) << "the cursor is restored on every way out";
    EXPECT_FALSE(Fake.fullScreen);
    EXPECT_FALSE(Fake.signalsHeld) << "the signals are given back once the map file is saved";
    return run;
}
