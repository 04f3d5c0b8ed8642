// The program's spine: start-up, bringing the log map up to date from the map
// file and the analysis, the browser, the pad writer, saving the map file and
// shutdown.
//
// RunMainSequence takes the program path as a parameter so that a test can
// run the whole sequence in-process against settings and key map files of
// its own; RunQuv is the real entry, which finds the path of the executable.
#pragma once

/// Runs quv with its command line; gives the exit status.
int RunQuv(int argc, char** argv);

/// Runs quv as if its executable lay at `programPath`; gives the exit status.
int RunMainSequence(const char* programPath, int argc, char** argv);
