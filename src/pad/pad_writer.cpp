// Stand-in until the pad writer lands: writes nothing.
#include "pad/pad_writer.h"

void WritePads(LogMap&) {}
