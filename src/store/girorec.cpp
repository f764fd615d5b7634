/*
 * Describes the giro record's fields to the layout code and builds the key under which a record is
 * filed.
 */
#include "store/girorec.h"

#include <array>

namespace tallux {

namespace {
constexpr std::array kGiroFields = {giro::DeletedMark, giro::Message,   giro::Sender,    giro::ToAccount,
                                    giro::OwnAccount,  giro::Amount,    giro::Recipient, giro::Reference,
                                    giro::Littera,     giro::Reserv1665};
constexpr Layout kGiroLayout{"GiroRec", giro::kSize, kGiroFields, {}};
}  // namespace

const Layout& GiroRecLayout() { return kGiroLayout; }

Text GiroKey(std::string_view recipient, std::string_view littera) {
    Text key(recipient);
    if (!littera.empty()) {
        key += '_';
        key += littera;
    }
    // The cut falls on the end, so the recipient has precedence: 29 characters of it leave room
    // for the "_" but not the littera.
    if (key.size() > 30) key.resize(30);
    return key;
}

Text GiroKey(const GiroRec& g) { return GiroKey(g.Recipient(), g.Littera()); }

}  // namespace tallux
