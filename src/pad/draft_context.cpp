// The draft context of the run: one record that carries the area, the sender
// fields, the open pad and the template stream from one draft to the next.
// WritePads empties it (texts empty, numbers 0, no room, no streams) before
// the first draft of every run. The routing keeps its own current room here
// rather than reading the classifier's, which the analysis leaves wherever
// the log ended.
#include "pad/draft_context.h"

DraftContext TheDraft = {};
