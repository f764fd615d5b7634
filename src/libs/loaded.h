// The libraries only some features need, loaded the first time one of them
// is used rather than with the program: backup archives (libarchive, and
// SHA-256 from nettle), IOF XML and the spreadsheets' parts
// (libxml2), .xlsx files (libxlsxwriter) and the Swish QR code of the fee
// invoices (libqrencode). Starting the desktop, a report or a command that
// needs none of them loads none of them (libxml2 alone brings ICU's 30 MB).
//
// Each function pointer below has the name of the library's function and is
// set by a successful Load...(); before that, and when the library is not on
// the system, it is null. A feature asks Load...() first and, when that is
// false, tells the user Missing...() and does nothing.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <nettle/sha2.h>
#include <qrencode.h>
#include <xlsxwriter.h>

#include <string>

// The functions used of each library.
#define TALLUX_LIBARCHIVE_FUNCTIONS(X)                                                                     \
    X(archive_error_string) X(archive_read_new) X(archive_read_free) X(archive_read_support_filter_gzip) \
    X(archive_read_support_format_tar) X(archive_read_support_format_zip) X(archive_read_open_filename)   \
    X(archive_read_open_memory) X(archive_read_next_header) X(archive_read_data) X(archive_write_new)     \
    X(archive_write_free) X(archive_write_add_filter_gzip) X(archive_write_set_format_pax_restricted)     \
    X(archive_write_open_fd) X(archive_write_header) X(archive_write_data) X(archive_write_close)         \
    X(archive_entry_new) X(archive_entry_free) X(archive_entry_pathname) X(archive_entry_filetype)        \
    X(archive_entry_set_pathname) X(archive_entry_set_size) X(archive_entry_set_filetype)                 \
    X(archive_entry_set_perm) X(archive_entry_set_mtime)

#define TALLUX_LIBNETTLE_FUNCTIONS(X) X(nettle_sha256_init) X(nettle_sha256_update) X(nettle_sha256_digest)

#define TALLUX_LIBXML2_FUNCTIONS(X)                                                                      \
    X(xmlNewParserCtxt) X(xmlFreeParserCtxt) X(xmlCtxtReadMemory) X(xmlCtxtGetLastError) X(xmlReadMemory) \
    X(xmlFreeDoc) X(xmlDocGetRootElement) X(xmlNodeGetContent) X(xmlNodeListGetString) X(xmlGetProp)     \
    X(xmlBufferCreate) X(xmlBufferFree) X(xmlBufferContent) X(xmlBufferLength) X(xmlNewTextWriterMemory) \
    X(xmlFreeTextWriter) X(xmlTextWriterSetIndent) X(xmlTextWriterSetIndentString)                       \
    X(xmlTextWriterStartDocument) X(xmlTextWriterEndDocument) X(xmlTextWriterStartElement)               \
    X(xmlTextWriterEndElement) X(xmlTextWriterWriteAttribute) X(xmlTextWriterWriteElement)               \
    X(xmlTextWriterWriteString) X(xmlTextWriterFlush)

#define TALLUX_LIBXLSXWRITER_FUNCTIONS(X)                                                                 \
    X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close) X(format_set_bold) \
    X(format_set_num_format) X(worksheet_write_string) X(worksheet_write_number) X(worksheet_set_column)    \
    X(worksheet_freeze_panes) X(lxw_strerror)

#define TALLUX_LIBQRENCODE_FUNCTIONS(X) X(QRcode_encodeString8bit) X(QRcode_free)

namespace tallux::libs {

#define TALLUX_LIBS_DECLARE(f) extern decltype(&::f) f;
TALLUX_LIBARCHIVE_FUNCTIONS(TALLUX_LIBS_DECLARE)
TALLUX_LIBNETTLE_FUNCTIONS(TALLUX_LIBS_DECLARE)
TALLUX_LIBXML2_FUNCTIONS(TALLUX_LIBS_DECLARE)
TALLUX_LIBXLSXWRITER_FUNCTIONS(TALLUX_LIBS_DECLARE)
TALLUX_LIBQRENCODE_FUNCTIONS(TALLUX_LIBS_DECLARE)
#undef TALLUX_LIBS_DECLARE

// Loads the library (once; later calls give the first answer): true when it
// is there with every function above.
bool LoadLibarchive();
bool LoadLibnettle();
bool LoadLibxml2();
bool LoadLibxlsxwriter();
bool LoadLibqrencode();

// Why it could not be loaded, for the user (Swedish, UTF-8), e.g.
// "Programbiblioteket libarchive.so.13 finns inte på datorn (Debianpaketet
// libarchive13); installera det och försök igen."
std::string MissingLibarchive();
std::string MissingLibnettle();
std::string MissingLibxml2();
std::string MissingLibxlsxwriter();
std::string MissingLibqrencode();

// libxml2's free for the texts it hands out: its variable xmlFree, the
// function the library's own allocator frees with.
extern xmlFreeFunc* xmlFreeVariable;
inline void XmlFree(void* p) {
    if (p) (*xmlFreeVariable)(p);
}

}  // namespace tallux::libs
