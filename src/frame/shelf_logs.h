// The logs of a shelf: which command lines ask for one, and the table of its
// rows gathered from the logs and directories named.
//
// The table is one block taken from the memory service once the logs have
// been counted: the rows first, then every log's path. Counting first costs
// a second look at each directory, but the block is exactly as large as the
// shelf, and a shelf of any size needs no other memory than the map arena,
// which the logs take in turn.
#pragma once
#include <cstdint>

#include "browser/shelf.h"

/// The shelf's rows and the block they live in.
struct ShelfTable {
    Shelf shelf;          ///< the rows, in name order, for the browser
    uint8_t* block;       ///< the block holding the rows and their paths; null for none
    uint32_t paragraphs;  ///< its size
};

/// True when the arguments from `logIndex` on ask for a shelf: more than
/// one, or one that names a directory.
bool WantsShelf(int argc, char** argv, int logIndex);

/// Gathers the shelf's logs: every argument from `logIndex` on that is no
/// directory, and the regular files of every directory named whose names end
/// in ".LOG" or ".log"; in name order, each path once. 0, or -1 after the
/// message when there is none or no memory for them. A directory that cannot
/// be read is named with its reason and gives no logs.
int16_t GatherLogs(ShelfTable& table, int argc, char** argv, int logIndex);

/// Gives the table's block back.
void GiveBackLogs(ShelfTable& table);
