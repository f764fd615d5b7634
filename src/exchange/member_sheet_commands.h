// The preview of Klubb ▸ Importera ▸ "Medlemmar från &kalkylblad" (165),
// where the user sees what the sheet would change before anything changes
// (tallux-cli import-members' entry runs the import).
#pragma once

namespace tallux {

struct MemberImportPlan;

// Shows the plan (the columns used and left, the changes, the new members,
// the cells that do not fit) and asks whether to write it; true: write it.
// A plan that cannot be written is only shown.
class MemberImportPreview {
public:
    virtual ~MemberImportPreview() = default;
    virtual bool confirm(const MemberImportPlan& plan) = 0;
};

}  // namespace tallux
