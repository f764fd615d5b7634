// libcups, loaded when a printer is first asked about rather than with the
// program: the printer system and the libraries it brings (TLS, Kerberos,
// Avahi) are not needed to start the program nor for a PDF file. The same
// library Qt's print support uses (one instance, so CUPS's answer to the
// last request Qt made on this thread is the one read here).
//
// Without libcups on the system there are no queues: the destination calls
// find none and the last error is "none".
#pragma once

#include <cups/cups.h>

namespace tallux::cupslib {

int getDests(cups_dest_t** dests);
void freeDests(int n, cups_dest_t* dests);
cups_dest_t* getNamedDest(const char* name);
const char* getOption(const char* name, int n, cups_option_t* options);
ipp_status_t lastError();
const char* lastErrorString();

}  // namespace tallux::cupslib
