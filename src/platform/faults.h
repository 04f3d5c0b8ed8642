// Failures on demand: the unit tests of the pad writer and the map save make
// one write, sync or rename fail, counted from the moment they ask, and see
// what the code above does with it.
//
// The file service asks before each such call (InjectedFailure) and fails it
// with the given errno when its turn has come, exactly as the system would
// have. A run that asks for nothing pays one comparison per call. A failed
// write of a pad is one whose bytes reached the file but are reported lost:
// the pad writer must cut them off again, which is the path worth testing.
#pragma once

/// The file calls that can be made to fail.
enum class FileCall {
    Write,   ///< a write of appended pad text or of a replacement's bytes
    Sync,    ///< an fsync of a pad or of a replacement
    Rename,  ///< the rename that puts a replacement in place
    Count,   ///< how many kinds there are
};

/// Makes the `n`th `call` from now (1: the next one) fail with `error`;
/// n 0 clears it. Each kind keeps its own count.
void FailFileCall(FileCall call, int n, int error);

/// Counts one `call`: 0 to go ahead, or the errno it is to fail with.
int InjectedFailure(FileCall call);
