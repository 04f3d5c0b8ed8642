// The tables behind the conversions between CP932 and Unicode: the code
// point of each double-byte character, by first and second byte, and the
// full-width forms of the half-width katakana that the search folds them to.
// The file that defines them is generated (tools/make_tables.py); the way
// back, Unicode to CP932, is made from the first where it is needed
// (text/encoding.cpp).
#pragma once
#include <cstdint>

/// First bytes with a row in Cp932Unicode.
constexpr int Cp932Rows = 45;
/// Second bytes of a row: 0x40 to 0xFC.
constexpr int Cp932Trails = 189;
/// The first second byte of a row.
constexpr uint8_t Cp932FirstTrail = 0x40;

/// The row of Cp932Unicode for each first byte, or -1 when it has none.
extern const int8_t Cp932RowOf[256];
/// The code point of each double-byte character, 0 for none.
extern const uint16_t Cp932Unicode[Cp932Rows][Cp932Trails];

/// The half-width katakana and their punctuation: CP932 0xA1 to 0xDF.
constexpr uint8_t HalfKanaFirst = 0xA1;
constexpr int HalfKanaCount = 63;
/// The voiced and the semi-voiced mark.
constexpr uint8_t VoicedMark = 0xDE;
constexpr uint8_t SemiVoicedMark = 0xDF;

/// The full-width CP932 character of each, alone and with a voiced or a
/// semi-voiced mark after it (0 where the two make no character).
extern const uint16_t HalfKanaFull[HalfKanaCount];
extern const uint16_t HalfKanaVoiced[HalfKanaCount];
extern const uint16_t HalfKanaSemiVoiced[HalfKanaCount];
