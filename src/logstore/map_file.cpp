// The map file; see map_file.h for the format. (Loading and saving are being
// written; the stamp packing is shared with the analysis pass already.)
#include "logstore/map_file.h"

uint32_t PackDosStamp(const ClockTime& time) {
    uint32_t date = static_cast<uint32_t>((time.year - 1980) * 512 + time.month * 32 + time.day);
    uint32_t clock = static_cast<uint32_t>(time.hour * 2048 + time.minute * 32 + time.second / 2);
    return (date << 16) | (clock & 0xFFFF);
}
