// The fee invoices (one A4 page per member: the club as sender, the member's
// address where a right-hand window envelope shows it, the amount, the due
// date, the club's bankgiro with the OCR reference and a Swish QR code) and
// the list of what is left unpaid.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fees/fees.h"
#include "print/bitmap.h"

namespace tallux {

class PrintEngine;
class UtskrInst;

namespace reports {

// The QR code of the text (error correction M) as a bitmap with a quiet
// zone of four modules, each module modulePixels square; empty when the
// text cannot be encoded.
Bitmap QrBitmap(std::string_view text, int modulePixels);

// Prints the invoices of the plan, one page each, as one document. Returns
// the number of pages, -1 when the print could not start.
int32_t PrintFeeInvoices(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, const FeeSetup& setup,
                         const fees::InvoicePlan& plan, int year, std::string_view today);

// The unpaid list as text lines (ANSI): a heading, a line per member with a
// balance left (number, name, invoiced, paid, left) and the totals.
std::vector<Text> UnpaidLines(const std::vector<fees::FeeStatusRow>& rows, int year);
// The same lines printed; false when the print could not start.
bool PrintUnpaidList(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club,
                     const std::vector<Text>& lines, std::string_view today);

}  // namespace reports
}  // namespace tallux
