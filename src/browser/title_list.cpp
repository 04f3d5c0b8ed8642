// Stand-in until the title list lands: leaves at once.
#include "browser/title_list.h"

int16_t RunTitleList(LogMap&, int16_t first) { return first; }
