/*
 * Hands the command line to RunQuv, whose result becomes the exit status.
 */
#include "frame/main_sequence.h"

int main(int argc, char** argv) { return RunQuv(argc, argv); }
