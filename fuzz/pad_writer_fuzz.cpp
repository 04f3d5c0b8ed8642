// Fuzz target: the pad writer over an arbitrary log and a map with marks.
//
// The input is a header and a log. The log is analysed into a small map, as
// a run would; the header marks entries for replies (some already written),
// chooses one pad file or a pad per area, and can make the map hostile, as
// a damaged map file would be: ends that fall or lie beyond the log, any
// kind; and it can make the log's bytes the conversion files as well. The drafts go to pads in a
// scratch directory that is emptied after every run. Beyond the sanitizers it checks that the
// writer changes no flag but Written, writes only pending entries, ends every draft it counts as
// written with "/POST", and leaves no descriptor open.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "platform/paths.h"
#include "fuzz_files.h"
#include "logstore/log_map.h"
#include "text/text.h"
#include "pad/pad_writer.h"
#include "platform/clock.h"
#include "settings/settings.h"

using fuzz_files::Check;

namespace {

constexpr uint16_t Slots = 64;
uint32_t Ends[Slots];
uint32_t Words[Slots];
uint32_t WordsBefore[Slots];

/// What the first bytes of an input choose.
struct Header {
    uint8_t flags;     ///< the Flag bits below
    uint32_t marked;   ///< entry k is marked when bit k % 32 is set
    uint32_t written;  ///< ... and already written when this bit is set too
};
constexpr size_t HeaderSize = 9;

namespace Flag {
constexpr uint8_t Strict = 0x01;   ///< strict numbering
constexpr uint8_t PerArea = 0x02;  ///< a pad per area in the pad directory
constexpr uint8_t Naming = 0x04;   ///< extensions after the area
constexpr uint8_t Hostile = 0x08;  ///< ends and kinds as a damaged map file gives them
constexpr uint8_t Prefix = 0x10;   ///< a quote prefix
constexpr uint8_t Convert = 0x20;  ///< the log's bytes serve as the conversion files too
}  // namespace Flag

// Templates with every code, sections for forums, rooms, HomeParties and mail.
const char SettingsFile[] =
    "\r\n1\r\none.PAD\r\n\r\n>\r\n\\nMail closing $h\\n\r\n\\nClosing $s\\n\r\n"
    "GO $F\\n\r\nMES $n\\n\r\nGO PATIO\\nMOVE $I\\n\r\nGO HP\\nMOVE $I\\n\r\n"
    "MAIL\\nWRITE $i\\nRe:$s\\n\r\nRE $C\\nRe:$s\\n\r\nRE $C $D$T$Y\\n\r\n"
    "RE $C $H$M$J$P\\n\r\nRE $C $y $$ $x\\\\\\n\r\n1\r\n1\r\n"
    "[FKAIDO:*]\r\nHello $h\\n\r\nShort\\n\r\nFull 1\\n\r\nFull 2\\n\r\n\r\n"
    "[FORUM]\r\nForum\\n\r\nShort forum\\n\r\n[HP]\r\nHP $F\\n\r\nHP short\\n\r\n"
    "[MAIL:*]\r\nMail $i\\n\r\nMail short\\n\r\n";

uint32_t U32(const uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

std::string PadDirectory() { return fuzz_files::ScratchPath("pads"); }

// The scratch settings file, then the choices of the input.
void ChooseSettings(const Header& header) {
    Check(ReadSettings(ProgramPath) == 0);
    TheSettings.StrictNumbering = header.flags & Flag::Strict;
    TheSettings.PadNaming = (header.flags & Flag::Naming) ? 1 : 0;
    CopyText(TheSettings.PadFile, sizeof TheSettings.PadFile,
             fuzz_files::ScratchPath("one.PAD").c_str());
    if (header.flags & Flag::PerArea)
        CopyText(TheSettings.PadDirectory, sizeof TheSettings.PadDirectory, PadDirectory().c_str());
    if (header.flags & Flag::Prefix)
        CopyText(TheSettings.QuotePrefix, sizeof TheSettings.QuotePrefix, "> ");
}

// Damages the analysed map as a corrupt map file could: any kind, and ends
// that fall, repeat or lie beyond the log.
void MakeHostile(LogMap& map, const Header& header, size_t logSize) {
    for (uint32_t k = 0; k < map.count; ++k) {
        uint32_t noise = header.marked * (k + 1) ^ header.written;
        map.words[k] = (map.words[k] & ~KindMask) | (noise & KindMask);
        map.ends[k] = noise % (logSize + 64);
    }
}

void Mark(LogMap& map, const Header& header) {
    for (uint32_t k = 0; k < map.count; ++k) {
        uint32_t bit = 1u << (k % 32);
        if (header.marked & bit) map.words[k] |= EntryFlag::ReplyMark;
        if (header.marked & header.written & bit) map.words[k] |= EntryFlag::Written;
    }
}

size_t CountPosts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t posts = 0;
    for (size_t at = bytes.find("/POST\r\n"); at != std::string::npos;
         at = bytes.find("/POST\r\n", at + 1))
        ++posts;
    return posts;
}

size_t PostsInPads() {
    size_t posts = CountPosts(fuzz_files::ScratchPath("one.PAD"));
    for (const auto& pad : std::filesystem::directory_iterator(PadDirectory()))
        posts += CountPosts(pad.path());
    return posts;
}

// The lowest free descriptor: the same before and after a run that closed
// everything it opened.
int FreeDescriptor() {
    int probe = open("/dev/null", O_RDONLY);
    close(probe);
    return probe;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_files::SilenceMessages();
    const ClockTime fixed = {1996, 3, 7, 13, 45, 31};
    FixClock(&fixed);
    CopyText(ProgramPath, sizeof ProgramPath, fuzz_files::ScratchPath("quv").c_str());
    fuzz_files::WriteScratch("quv.CFG", reinterpret_cast<const uint8_t*>(SettingsFile),
                             sizeof SettingsFile - 1);
    return 0;
}

namespace {

// The conversion files: a small sound one, or arbitrary bytes.
void WriteConversionFiles(const uint8_t* bytes, size_t size) {
    static const char sound[] = "KLM20931,Bakers\r\nKAD01234\r\n";
    if (bytes == nullptr) {
        bytes = reinterpret_cast<const uint8_t*>(sound);
        size = sizeof sound - 1;
    }
    fuzz_files::WriteScratch("quv.HP", bytes, size);
    fuzz_files::WriteScratch("quv.PTO", bytes, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HeaderSize) return 0;
    const Header header = {data[0], U32(data + 1), U32(data + 5)};
    size_t logSize = size - HeaderSize;
    std::string logName = fuzz_files::WriteScratch("LOG", data + HeaderSize, logSize);
    std::filesystem::create_directory(PadDirectory());
    ChooseSettings(header);
    WriteConversionFiles((header.flags & Flag::Convert) ? data + HeaderSize : nullptr, logSize);

    LogMap map = {};
    map.ends = Ends;
    map.words = Words;
    map.capacity = Slots;
    map.log = fopen(logName.c_str(), "rb");
    Check(map.log != nullptr);
    ClearMap(map);
    Rooms = {};
    if (AnalyseLog(map) == 0) {
        if (header.flags & Flag::Hostile) MakeHostile(map, header, logSize);
        Mark(map, header);
        memcpy(WordsBefore, Words, sizeof Words);
        int descriptor = FreeDescriptor();

        WritePads(map);

        size_t written = 0;
        for (uint32_t k = 0; k < map.count; ++k) {
            uint32_t changed = Words[k] ^ WordsBefore[k];
            Check((changed & ~EntryFlag::Written) == 0);
            if (changed == 0) continue;
            Check(IsPendingReply(LogMap{.count = map.count, .words = WordsBefore},
                                 static_cast<int16_t>(k)));
            ++written;
        }
        Check(PostsInPads() >= written);
        Check(FreeDescriptor() == descriptor);
    }
    fclose(map.log);
    std::filesystem::remove_all(PadDirectory());
    std::filesystem::remove(fuzz_files::ScratchPath("one.PAD"));
    return 0;
}
