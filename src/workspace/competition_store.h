// The storage operations of the competition register on the selected year's
// entry file and team file: the current competition (AnmRec) and team record
// (LagRec), each with a ring of the last three read, and the rules that keep
// a competition and its team record together.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "workspace/read_by_key.h"
#include "store/anmrec.h"
#include "store/lagrec.h"

namespace tallux {

class Session;

inline constexpr int32_t kMaxCompetitions = 200;

class CompetitionStore {
public:
    explicit CompetitionStore(Session& session);

    KeyRead ReadCompetition(int mode, std::string_view ansiKey, int32_t& recNo);
    bool StoreCompetition(bool isNew, int32_t& recNo);
    bool RewriteCompetition(int32_t recNo);
    bool RemoveCompetition(bool removeRecord, bool byNumber, int32_t recNo, std::string_view ansiKey);
    // The current AnmRec and LagRec with the defaults of a new competition.
    void NewCompetition();

    KeyRead ReadTeamRecord(int mode, int32_t& recNo);
    bool StoreTeamRecord(bool isNew, int32_t& recNo);
    bool DropTeamRecord(bool remove, int32_t recNo);
    bool HasEntries() const;
    // Sum of the six category counts.
    int32_t CountedEntries() const;

    void resetRings() {
        ring.reset();
        teamRing.reset();
    }

    AnmRec current{};
    int32_t currentRecNo = 0;
    RecordRing<AnmRec> ring;
    LagRec team{};
    int32_t teamPosition = 0;  // the team file position for ReadTeamRecord mode 2
    RecordRing<LagRec> teamRing;

private:
    bool whole(const std::function<bool()>& change);
    bool storeCompetitionRecord(bool isNew, int32_t& recNo);
    bool rewriteCompetitionRecord(int32_t recNo);
    bool removeCompetitionRecord(bool removeRecord, bool byNumber, int32_t recNo, std::string_view ansiKey);
    void storeTeamOfCurrent();
    Session& s_;
};

}  // namespace tallux
