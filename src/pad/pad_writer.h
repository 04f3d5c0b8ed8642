// The pad writer: turns every entry marked for a reply and not yet written
// into a reply draft in its pad file.
#pragma once
#include "logstore/log_map.h"

/// Writes the pending drafts and sets Written on each one written.
void WritePads(LogMap& map);
