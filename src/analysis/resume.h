// Analysing new text: a log read for the first time, a log that grew since
// its map was made (at start and on a reload), and a log replaced under quv.
//
// A grown log gets the entries one pass over the whole log from its first
// byte would give it. The pass cannot simply go on at the old end: what it
// does with a line depends on what came before (the area, the room that was
// chosen, whether the log began inside a listing), and a pass that started
// there without that knowledge would read a message listing of the new text
// as a listing without its command and drop messages for good. So the
// analysis goes back to the last point where the text before it tells
// nothing: a MES or RX command that chooses the rooms to read whole, in a
// log that did not begin inside a listing; without one, the start of the
// log. From there it reads to the end, into the arena after the old entries,
// and the flags of every old entry that the new analysis gives again (the
// same start, end and kind; for the entry the old end of the log closed, the
// same start and kind) go with it before the new entries take the old ones'
// place. The price is reading again what follows that point, normally the
// last forum visit, and for a log without one the whole log.
//
// The first analysis of a log tells its encoding from the log's bytes,
// unless the user named one. A later analysis looks again only when the text
// analysed before held nothing that reads differently in another encoding
// (only ASCII, no ISO-2022-JP designation): the text added may tell, and
// the entries already made stand in any encoding.
//
// A log of 4 GiB or more cannot be indexed (positions are 32-bit): its size
// is checked before the pass and after it, so text that pushed it over the
// limit while it was read is refused too, and the map stays as it was.
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"

/// What became of an analysis.
enum class Analysis : uint8_t {
    Done,       ///< the map describes the whole log
    IndexFull,  ///< memory ran out for the index; the map is as it was
    TooLarge,   ///< the log has reached 4 GiB; the map is as it was
};

/// Brings the map up to the log it indexes: analyses everything after the
/// map's end (the whole log when the map is empty) as one pass over the
/// whole log would, keeping the flags of the entries that stay.
Analysis AnalyseOn(LogMap& map);

/// Analyses `log`, another file, from its start into the arena after the
/// map's entries, carrying the map's flags over as AnalyseOn does, and gives
/// that map in `made` (its arrays inside the map's arena; no arena of its
/// own). The map itself is unchanged, and `made` lasts until ForgetBeside.
/// `log` is read in the map's encoding when it was given, else in the one
/// its bytes tell.
Analysis AnalyseBeside(LogMap& map, FILE* log, LogMap* made);

/// Empties the slots AnalyseBeside filled.
void ForgetBeside(LogMap& map, const LogMap& made);

/// The entry of `to` that begins where entry i of `from` begins; 0 when none does.
int32_t SameEntryIn(const LogMap& from, int32_t i, const LogMap& to);
