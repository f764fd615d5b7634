// The class check of one member: what the class control prints for the
// member, from the member's personal number and class.
#pragma once

#include <cstdint>

#include "rules/classes.h"
#include "store/records.h"

namespace tallux {

// The message for a member whose personal number gives no birth year, whose
// class does not fit the age or is the default class; the empty text when the
// class fits. `referenceYear` is the current year minus 1900 (ReferenceYear).
// The record's texts are ANSI (as read into memory).
Text MemberClassCheck(const MedlRec& member, int16_t referenceYear);

}  // namespace tallux
