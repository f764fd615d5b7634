// The giro register's file: one keyed file per form kind in the data
// directory ("giroP", "giroB", "giroN"; shared by all clubs), 1708-byte
// records with one unique key of 30 characters, the payee and littera. Its
// texts are stored as typed (ANSI). It is opened when the giro register
// opens and closed when it closes; the workspace closes it with the other
// files.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/girorec.h"
#include "store/isam.h"

namespace tallux {

class Session;

inline constexpr int32_t kMaxGiros = 199;

// The form kind of the club's GiroTyp: 0 'P', 1 'B', 2 'N'.
char GiroKind(int32_t giroTyp);

class GiroStore {
public:
    explicit GiroStore(Session& session) : s_(session) {}
    ~GiroStore();

    // Opens the file of the kind, creating it when it cannot be opened;
    // clears the current record. False when it is not open afterwards.
    bool Open(char kind);
    void Close();
    bool isOpen() const { return h_ != kNoBlock; }
    char kind() const { return kind_; }
    int32_t count();

    enum Mode { kFind, kSearch, kNext, kReset };
    // Moves in key order (key ANSI, cut to 30); a live record found becomes
    // the current one. False at the end or when nothing was found.
    bool Lookup(Mode mode, std::string_view key, Text* foundKey = nullptr);
    // Whether the last lookup found no key (after the last one, or none).
    bool atEnd() const { return atEnd_; }
    // The record number of a key, 0 when it is not in the file.
    int32_t Find(std::string_view key);

    // Writes the current record as one change: a new one is added (its
    // number remembered); an empty payee becomes "XXX"; a changed record's
    // old key (when given) is replaced by its new key. False when refused.
    bool Save(bool isNew, std::string_view oldKey = {});
    // Removes the key and, with alsoRecord, the record; the message line
    // then says "Girot \"<payee>_<littera>\", raderad...". False when the
    // key was not found or the store failed.
    bool Delete(std::string_view key, bool alsoRecord);

    GiroRec current{};
    int32_t currentRecNo = 0;

private:
    Session& s_;
    BlockHandle h_ = kNoBlock;
    char kind_ = 'P';
    bool atEnd_ = true;
};

}  // namespace tallux
