// Small stateless text and number operations used by every report, export,
// dialog and message. Texts are short texts (0..255 bytes, longer results are
// cut after byte 255); which code page a function expects is said beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/ansi.h"
#include "store/money.h"

namespace tallux {

inline constexpr std::size_t kMaxText = 255;

Text FillChars(char ch, int n);
Text PadRight(std::string_view s, char fill, int w);
Text PadLeft(std::string_view s, char fill, int w);
Text PadSpaces(std::string_view s, int w);
Text TrimRight(std::string_view s);
Text RemoveSpaces(std::string_view s);

Text IntZeroPad(int32_t v, int w);
Text IntRight(int32_t v, int w);
// An amount with two decimals and a full stop ("150.00", "-0.50"), blanks in
// front to width w. The floating-point form is for ratios (the percentage
// behind the winner); money is a Money.
Text AmountRight(Money m, int w);
Text AmountRight(double x, int w);

// Case mapping on ANSI (Windows-1252) codes.
unsigned char UpCaseChar(unsigned char c);
unsigned char LowCaseChar(unsigned char c);
Text UpperText(std::string_view ansi);
Text CapitalizeWords(std::string_view ansi);

// Code page 850 <-> Windows-1252; the length never changes (a text of any
// length is converted whole). The mapping is written down in codepage.cpp.
unsigned char OemToAnsiChar(unsigned char c);
unsigned char AnsiToOemChar(unsigned char c);
Text OemToAnsiText(std::string_view oem);
Text AnsiToOemText(std::string_view ansi);
// In place, over a byte range (record fields).
void OemToAnsiBytes(char* p, std::size_t n);
void AnsiToOemBytes(char* p, std::size_t n);

Text HtmlText(std::string_view ansi);
Text VenturaChar(unsigned char oem);
void VenturaText(std::string_view oem, Text& first, Text& second);

// True when size plus a 2048-byte margin fits in the memory still available
// to the program (MemAvailable, capped by an address-space limit). Nothing
// is allocated.
bool EnoughMemory(int32_t size);
int64_t FreeMemoryBytes();
bool EnoughMemoryWith(int32_t size, int64_t freeBytes);
int MemoryCheckCode(int32_t size);
// True when a file (not a folder) of that ANSI path exists; the name's letter
// case is ignored. The file is not opened.
bool FileExists(std::string_view path);

// The numbered message catalogue; texts are OEM, at most 100 characters.
// 9500..10499 are the keyed record engine's errors, prefixed "Btree: ".
Text msgtext(int16_t n);
struct StoreStatus;
// (ANSI.) What went wrong in the words of the one who has to act on it: a busy
// file, a read-only directory, too many open files, a full disk, a damaged
// header and a foreign file each have their own text.
Text StoreErrorText(const StoreStatus& st);

}  // namespace tallux
