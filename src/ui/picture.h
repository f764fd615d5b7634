// Picture masks of the date fields. A picture is a row of positions:
//   '9'       a digit
//   'y' 'm' 'd'  a digit of the year, month or day
//   '!'       any character (letters are taken in upper case); these positions
//             close the picture and may be left blank
//   other     a separator that the field writes itself ('-')
// A picture made of three digit groups is a date mask: "yyyy-mm-dd" says
// which group is which, and in "99-99-99!!" the groups are year, month and day
// in that order (the competition date: two-digit year, month, day and two free
// characters that keep two competitions on the same day apart).
#pragma once

#include <string_view>

#include "store/ansi.h"

namespace tallux {

// What a date field's text is checked against when it is left or the form is
// closed. 0 means the text is accepted; otherwise a field validation number.
int PictureCheck(std::string_view picture, std::string_view text, bool required = false);

// Whether position pos of the picture takes the character; 0 when it does,
// otherwise the validation number that refuses it.
int PictureCharCheck(std::string_view picture, std::size_t pos, unsigned char ch);

// True at the positions the field fills itself (the separators).
bool PictureIsLiteral(std::string_view picture, std::size_t pos);

// The character stored at pos for a typed character (upper case at '!').
unsigned char PictureStoredChar(std::string_view picture, std::size_t pos, unsigned char ch);

// Lays a text into the picture: the characters that are not separators are
// taken in order and the separators put in between, so "20240000" becomes
// "2024-00-00" under "yyyy-mm-dd" and a text already in the picture stays as
// it is. Trailing blanks are dropped; characters beyond the picture are cut.
Text PictureFormat(std::string_view picture, std::string_view text);

}  // namespace tallux
