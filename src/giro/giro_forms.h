// Giro forms printed on the pre-printed payment forms of the three kinds
// ('P' postgiro, 'B' bankgiro, 'N' the new bankgiro form), each form one
// item of the sheet printer: a single form from the giro register, and the
// series that fill a form per member (membership fees, Utskrifter ▸
// Medlemmar ▸ Giro medlemsavg), per entry (Utskrifter ▸ Tävlingar ▸ Giro
// tävling) and per member over chosen competitions with a totals form
// (Utskrifter ▸ Tävlingar ▸ Giro medlem).
//
// The boxes of each kind are given from the form's top-left corner in
// tenths of a millimetre, x rightwards and y downwards.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "giro/sheet.h"
#include "store/anmrec.h"
#include "store/girorec.h"
#include "store/records.h"

namespace tallux {

class CompetitionSource;
class MemberSource;
class PickPort;

namespace giro {

enum class FieldDraw { Text, RightText, CharBoxes, AmountBoxes };
struct FormBox {
    const Field* field;  // of GiroRec
    SheetRect box;
    FieldDraw how;
};
// The fields of a kind in drawing order.
std::span<const FormBox> FormLayout(char kind);

// Draws the record on the form whose top-left corner is the cell's.
void DrawGiroForm(SheetPrinter& sp, const GiroRec& g, char kind, const SheetRect& cell);
// The record as one item of the open sheet.
void PrintGiroForm(SheetPrinter& sp, const GiroRec& g, char kind);

// The message of copy n: every "###" in it becomes the copy's running
// number, three digits ("001", "002", ...).
Text NumberedMessage(std::string_view message, int n);

// The single form of the giro register: copies forms of the record on the
// sheet "giroblanketter", each with its running number for "###" in the
// message. False when nothing was printed.
bool PrintSingleGiro(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, const GiroRec& g,
                     char kind, int copies);

// The series make the club the payee: its postgiro (GiroTyp 0) or bankgiro
// account and its name; the form kind of its GiroTyp. False when either is
// missing and the user chose to stop ("Betalningsmottagare/GiroNr ej
// angivna. Avbryta ").
bool SeriesPayee(Ui& ui, const InfoRec& club, GiroRec& g, char& kind);
// The member as the sender: name, street, postcode and town, each line
// ending CR LF.
Text MemberSender(const MedlRec& m);
// The fee-category row (1..5) whose code is the member's category, 0 when
// none is: the row whose fee the member-fee form asks for.
int MemberFeeRow(const InfoRec& club, const MedlRec& m);
// A member-fee form's message and amount for the member; today 'YYYY-MM-DD'.
void FillMemberFeeForm(const InfoRec& club, const MedlRec& m, char kind, std::string_view today, GiroRec& g);
// An entry form's message for an entry of the competition with its fee.
Text EntryFormMessage(const InfoRec& club, const AnmRec& a, const EntrySlot& e, Money fee);

// The sums of the entry-summary forms.
struct EntrySums {
    int32_t count = 0;
    Money fees, extras;
};
struct MemberEntrySums {
    EntrySums all, notStarted, late;
    void add(const MemberEntrySums& o);
};
Text EntrySummaryMessage(const InfoRec& club, char kind, const MemberEntrySums& s);

// The series on the given members or competitions (record numbers in
// output order), on forms of the kind, into the sheet. g is the giro record
// the forms are filled into, its payee set by SeriesPayee (its Reference,
// OwnAccount and Littera stay as they are). Each returns the forms printed
// (the totals form not counted), -1 when the printer could not be opened.
int32_t PrintMemberFeeGiros(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, char kind,
                            const InfoRec& club, MemberSource& members, const std::vector<int32_t>& recNos,
                            GiroRec& g, std::string_view today = {});
int32_t PrintEntryGiros(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, char kind,
                        const InfoRec& club, CompetitionSource& competitions, MemberSource& members,
                        const std::vector<int32_t>& competitionNos, GiroRec& g);
int32_t PrintMemberEntryGiros(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, char kind,
                              const InfoRec& club, CompetitionSource& competitions, MemberSource& members,
                              const std::vector<int32_t>& memberNos, const std::vector<int32_t>& competitionNos,
                              GiroRec& g);

}  // namespace giro
}  // namespace tallux
