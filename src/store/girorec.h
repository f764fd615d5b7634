// The giro record GiroRec (one pre-filled payment form, in the giro file of
// its form kind). The layout is a file format. Its texts are stored as typed
// (ANSI); the giro files are not converted to OEM.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/layout.h"
#include "store/records_access.h"

namespace tallux {

namespace giro {
inline constexpr uint32_t kSize = 1708;
inline constexpr Field DeletedMark = Int32Field("DeletedMark", 0);
// Zero-terminated, lines separated by CR LF; at most 1185 and 316 characters.
inline constexpr Field Message = ZTextField("Message", 4, 1186, false);
inline constexpr Field Sender = ZTextField("Sender", 1190, 317, false);
inline constexpr Field ToAccount = StringField("ToAccount", 1507, 30, false);
inline constexpr Field OwnAccount = StringField("OwnAccount", 1538, 30, false);
inline constexpr Field Amount = StringField("Amount", 1569, 30, false);
inline constexpr Field Recipient = StringField("Recipient", 1600, 30, false);
inline constexpr Field Reference = StringField("Reference", 1631, 30, false);
inline constexpr Field Littera = StringField("Littera", 1662, 2, false);
inline constexpr Field Reserv1665 = ReservedField("Reserv1665", 1665, 43);
}  // namespace giro

const Layout& GiroRecLayout();

struct GiroRec : RecordImage<giro::kSize> {
    TALLUX_INT_FIELD(giro, DeletedMark)
    TALLUX_TEXT_FIELD(giro, Message)
    TALLUX_TEXT_FIELD(giro, Sender)
    TALLUX_TEXT_FIELD(giro, ToAccount)
    TALLUX_TEXT_FIELD(giro, OwnAccount)
    TALLUX_TEXT_FIELD(giro, Amount)
    TALLUX_TEXT_FIELD(giro, Recipient)
    TALLUX_TEXT_FIELD(giro, Reference)
    TALLUX_TEXT_FIELD(giro, Littera)
};

// The key of a giro file: the payee, then "_" and the littera when there is
// one, cut to 30 characters.
Text GiroKey(std::string_view recipient, std::string_view littera);
Text GiroKey(const GiroRec& g);

}  // namespace tallux
