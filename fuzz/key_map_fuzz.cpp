// Fuzz target: ReadKeyMap over arbitrary bytes taken as the key map file.
//
// Beyond the sanitizers it checks that the file reads (whatever it holds),
// that no view holds more pairs than it has room for, that every pair came
// from a line whose first byte is a hexadecimal digit (so a pair needs one
// in the input), and that reading the file again gives the same tables.
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "settings/key_map.h"

using fuzz_files::Check;

namespace {

bool SameViews(const KeyMap& a, const KeyMap& b) {
    for (int v = 0; v < 2; ++v) {
        if (a.views[v].count != b.views[v].count) return false;
        for (int k = 0; k < a.views[v].count; ++k)
            if (a.views[v].pairs[k].key != b.views[v].pairs[k].key ||
                a.views[v].pairs[k].command != b.views[v].pairs[k].command)
                return false;
    }
    return true;
}

bool HasHexDigit(const uint8_t* data, size_t size) {
    for (size_t k = 0; k < size; ++k)
        if (strchr("0123456789ABCDEFabcdef", data[k]) && data[k] != 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_files::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string program = fuzz_files::WriteBesideProgram("KEY", data, size);
    memset(&TheKeyMap, 0xA5, sizeof TheKeyMap);
    Check(ReadKeyMap(program.c_str()) == 0);
    for (const KeyView& view : TheKeyMap.views) Check(view.count <= MaxKeyPairs);
    if (!HasHexDigit(data, size))
        Check(TheKeyMap.views[TitleSection].count == 0 &&
              TheKeyMap.views[ContentsSection].count == 0);
    KeyMap first = TheKeyMap;
    Check(ReadKeyMap(program.c_str()) == 0);
    Check(SameViews(first, TheKeyMap));
    return 0;
}
