// A club with members and a competition for the IOF XML tests, the schema
// check of written files and small helpers to look into a document.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>
#include <vector>

#include "competitions/counters.h"
#include "competitions/entry_table.h"
#include "rules/classes.h"
#include "exchange/iof_xml.h"
#include "exchange_fixture.h"

namespace tallux::test {

// Validates a document against the standard's schema (kept in tests/data);
// the empty text when it is valid, else the schema's complaints.
inline std::string SchemaErrors(const std::string& xml) {
    // Parsed once, on the first call, and kept until the program ends. If that fails the pointer
    // stays null, and each later call returns the same message without trying again.
    static xmlSchemaPtr schema = [] {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(TALLUX_TEST_DATA "/iof/IOF.xsd");
        xmlSchemaPtr s = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        return s;
    }();
    if (!schema) return "the schema could not be read";
    std::string errors;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "out.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return "not well-formed";
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    // libxml2 hands the address of errors back to the callback, which appends each complaint. The
    // string must therefore live until the validation is done.
    xmlSchemaSetValidStructuredErrors(
        vc, [](void* ctx, xmlErrorPtr e) { *static_cast<std::string*>(ctx) += e->message ? e->message : "?"; },
        &errors);
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    // A failure without a message would otherwise return the empty text, which means valid.
    if (rc != 0 && errors.empty()) errors = "invalid";
    return errors;
}

// The texts an XPath expression selects (the IOF namespace has the prefix "i").
inline std::vector<std::string> XPathTexts(const std::string& xml, const std::string& expr) {
    std::vector<std::string> out;
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", nullptr, XML_PARSE_NONET);
    // A document that can't be parsed gives the same empty list as an expression without a match,
    // so a test expecting nothing should check the document in another way.
    if (!doc) return out;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    // In XPath 1.0 a name without a prefix means no namespace, so the expressions must write
    // i:Person and not Person.
    xmlXPathRegisterNs(ctx, BAD_CAST "i", BAD_CAST "http://www.orienteering.org/datastandard/3.0");
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST expr.c_str(), ctx);
    // The result is null for a faulty expression, and the node set is null when the expression
    // gives a number or a text. Something like count(//i:Person) therefore returns an empty list.
    if (r && r->nodesetval) {
        for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
            // The content is a copy that the caller has to free, and it includes the text of all
            // elements inside the node.
            xmlChar* t = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            xmlFree(t);
        }
    }
    xmlXPathFreeObject(r);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return out;
}

struct IofClub : Installation {
    IofClub() { addClub("OK Älgen", 1); }

    struct Person {
        std::string given, family, cls, persnr;
        int32_t si = 0, em = 0;
    };
    int32_t addMember(const Person& p) {
        members->Blank();
        MedlRec& m = members->current;
        m.setFörnamn(utf8ToAnsi(p.given));
        m.setEfternamn(utf8ToAnsi(p.family));
        m.setKlass(utf8ToAnsi(p.cls));
        m.setPersnr(p.persnr);
        m.setBrickSI(p.si);
        m.setBrickEM(p.em);
        int32_t rec = 0;
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failure the caller still gets rec.
        EXPECT_TRUE(members->SaveMember(true, rec));
        return rec;
    }
    // A competition on date (YY-MM-DD) with the members entered in their
    // classes, counted as the entry table counts them; returns its record number.
    int32_t addCompetition(const std::string& date, const std::vector<int32_t>& entered,
                           const std::vector<int>& late = {}) {
        comps->NewCompetition();
        // A reference to the current competition, so what is set here is what gets recounted and
        // stored below.
        AnmRec& a = comps->current;
        a.setCompDate(date);
        a.setCompName(utf8ToAnsi("Älgträffen"));
        a.setOrganiser(utf8ToAnsi("IK Hökarna"));
        a.setLateEntryDeadline("Onsdag   20240000");
        a.setFeeElite(100_kr);
        a.setFeeYouth(40_kr);
        a.setFeeOther(80_kr);
        a.setBadgeTable(12);
        int slot = 0;
        for (std::size_t k = 0; k < entered.size(); ++k) {
            MedlRec m;
            int32_t rn = entered[k];
            // The read puts the member into members->current, where the class is taken from. It
            // gets a copy of the number because it takes it by reference.
            members->ReadMember(kReadNumber, {}, rn);
            EntrySlot e{};
            e.setMemberRecNo(entered[k]);
            e.setEntryClass(members->current.Klass());
            // Needs the entry class from the line above and the three fees set before the loop,
            // since the category is worked out from them.
            e.setFeeCat(ClassFee(' ', e.EntryClass(), e.EntryClass(), FeesOf(a)).category);
            // The list of late marks may be shorter than the list of members: with two members and
            // {1} the first is late and the second gets 0.
            e.setLate(k < late.size() ? late[k] : 0);
            // Slots count from 1, so the number is raised before it is used.
            a.setEntry(++slot, e);
        }
        // Must come after the entries and before storing; otherwise the stored record would lack
        // their counts.
        Counters(*session, *comps, *members).RecountFees(+1);
        int32_t rec = 0;
        EXPECT_TRUE(comps->StoreCompetition(true, rec));
        return rec;
    }
    AnmRec competition(int32_t rec) {
        int32_t n = rec;
        // Reading also makes this the current competition, which exportEntries relies on.
        EXPECT_TRUE(comps->ReadCompetition(kReadNumber, {}, n).found);
        return comps->current;
    }
    // The slot of the member in the stored competition.
    EntrySlot slotOf(int32_t comp, int32_t member) {
        const AnmRec a = competition(comp);
        for (int i = 1; i <= anm::kSlots; ++i)
            if (a.Entry(i).MemberRecNo() == member) return a.Entry(i);
        // Marks the test as failed and returns an empty slot, so the caller goes on with harmless
        // values.
        ADD_FAILURE() << "no slot for member " << member;
        return {};
    }
    std::string exportEntries(int32_t comp, const std::string& name = "anm.xml") {
        // Called for its effect, not its result: it selects the competition that is written.
        competition(comp);
        Text msg;
        const std::string path = dir / name;
        EXPECT_TRUE(WriteEntryListFile(*session, *comps, path, "TALLUX test", msg)) << ansiToUtf8(msg);
        return readBytes(path);
    }
    struct Imported {
        bool ok;
        ResultApplyReport report;
        std::vector<std::string> log;  // UTF-8
        bool has(const std::string& s) const {
            for (const auto& l : log)
                if (l.find(s) != std::string::npos) return true;
            return false;
        }
    };
    Imported importResults(int32_t comp, const std::string& path) {
        CollectingLogList sink;
        Imported r{};
        {
            // The log ends with this block, before its lines are copied out of the sink.
            LogList log(sink);
            r.ok = ImportResultListFile(*session, *comps, comp, path, log, &r.report);
        }
        for (const auto& l : sink.lines) r.log.push_back(ansiToUtf8(l));
        return r;
    }
    std::string entryFileBytes() {
        // The data file of year 1, club 1, as it stands on disk.
        return readBytes(session->blockPath(blocks::EntryName(1, 1)) + ".Dat");
    }
};

}  // namespace tallux::test
