// Stand-in until start-up and the main sequence land: the banner only.
#include "frame/main_sequence.h"

#include "platform/console.h"

int RunQuv(int, char**) {
    PutLine("Quorvane. Version 0.43");
    PutLine("Usage:quv [-mMapSize] logfile");
    return 1;
}
