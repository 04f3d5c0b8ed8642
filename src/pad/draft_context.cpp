// The draft context of the run: one record that carries the area, the sender
// fields, the open pad and the template stream from one draft to the next.
// It starts empty (texts empty, numbers 0, no streams), as the first draft
// of a run expects.
#include "pad/draft_context.h"

DraftContext TheDraft = {};
