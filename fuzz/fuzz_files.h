// Scratch files for the fuzz targets that read their input from a file.
//
// Each target process gets one directory of its own, made at the first use
// and removed with everything in it when the process ends; an input is
// written over the same file on every run, so nothing grows across runs.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_files {

/// Stops the run so that libFuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) abort();
}

// A plain array, not a string: the removal at exit runs after the
// destructors of function-local statics made before it was registered.
inline const char* ScratchDirectory() {
    static char path[256];
    if (path[0] == '\0') {
        std::string pattern = (std::filesystem::temp_directory_path() / "quvfuzzXXXXXX").string();
        Check(pattern.size() < sizeof path);
        pattern.copy(path, pattern.size());
        Check(mkdtemp(path) != nullptr);
        atexit([] { std::filesystem::remove_all(ScratchDirectory()); });
    }
    return path;
}

/// The path of `name` in the scratch directory.
inline std::string ScratchPath(const char* name) {
    return std::string(ScratchDirectory()) + "/" + name;
}

/// Writes `size` bytes over the scratch file `name` and gives its path.
inline std::string WriteScratch(const char* name, const uint8_t* data, size_t size) {
    std::string path = ScratchPath(name);
    FILE* file = fopen(path.c_str(), "wb");
    Check(file != nullptr);
    if (size > 0) fwrite(data, 1, size, file);
    fclose(file);
    return path;
}

/// Writes the input as the file beside a program "quv" in the scratch
/// directory with `extension` ("CFG", "KEY") and gives the program's path.
inline std::string WriteBesideProgram(const char* extension, const uint8_t* data, size_t size) {
    WriteScratch(("quv." + std::string(extension)).c_str(), data, size);
    return ScratchPath("quv");
}

/// Silences the program's messages, which would drown libFuzzer's output.
inline void SilenceMessages() { Check(freopen("/dev/null", "w", stdout) != nullptr); }

}  // namespace fuzz_files
