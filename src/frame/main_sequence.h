// The program's spine: start-up, the main sequence and shutdown.
#pragma once

/// Runs quv with its command line; gives the exit status.
int RunQuv(int argc, char** argv);
