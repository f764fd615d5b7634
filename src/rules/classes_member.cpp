/*
 * Chains BirthYear and ClassCheck for one member; a personal number without a birth year ends the
 * check.
 */
#include "rules/classes_member.h"

namespace tallux {

Text MemberClassCheck(const MedlRec& member, int16_t referenceYear) {
    const BirthYearResult by = BirthYear(member.Persnr(), referenceYear);
    if (!by.ok()) return by.message;
    return ClassCheck(referenceYear, by.year, member.Klass());
}

}  // namespace tallux
