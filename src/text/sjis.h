// Shift-JIS (code page 932) bytes: the class of every byte value and the few
// double-byte characters that the code tests by their bytes.
//
// The logs, settings, key maps and pad files are all Shift-JIS, and every
// scan over them must know where a double-byte character begins so that it
// never stops, cuts or matches on a second byte. The classes are one table
// looked up per byte rather than range tests, because the line reader asks
// for every byte of a log.
#pragma once
#include <cstdint>

/// Shift-JIS byte classes, one per byte value.
extern const uint8_t ByteClass[256];
constexpr uint8_t HalfKatakana = 0x01;       ///< half-width katakana
constexpr uint8_t HalfKatakanaPunct = 0x02;  ///< half-width katakana punctuation
constexpr uint8_t LeadByteClass = 0x04;      ///< first byte of a double-byte character
constexpr uint8_t TrailByteClass = 0x08;     ///< possible second byte

/// True for the first byte of a Shift-JIS double-byte character.
inline bool LeadByte(uint8_t byte) { return (ByteClass[byte] & LeadByteClass) != 0; }

/// The full-width colon "：", first and second byte.
constexpr uint8_t FullWidthColonLead = 0x81;
constexpr uint8_t FullWidthColonTrail = 0x46;
/// The full-width space "　", first and second byte.
constexpr uint8_t FullWidthSpaceLead = 0x81;
constexpr uint8_t FullWidthSpaceTrail = 0x40;
/// "：" and "　" as zero-terminated texts, for comparisons and copies.
inline constexpr char FullWidthColon[] = "\x81\x46";
inline constexpr char FullWidthSpace[] = "\x81\x40";
