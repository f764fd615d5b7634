// A data directory with a club database, the session and the registers over
// it, and helpers to write and read exchange files as the bytes on disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "workspace/workspace.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "scripted_ui.h"
#include "store/clock.h"
#include "store/text.h"
#include "testsupport.h"

namespace tallux::test {

class FixedClock : public ClockSource {
public:
    // Public, so a test can move the time between two calls.
    LocalTime t{2024, 3, 9, 14, 5, 7, 6};
    LocalTime now() override { return t; }
};

// The order of the members matters. The workspace takes the ui and is built after it, and the
// reference and pointers below point into the workspace. Destruction runs the other way, so the
// workspace is gone before its directory. A copy would still point into the original.
struct Installation {
    TempDir dir;
    ScriptedUi ui;
    Workspace workspace{ui};
    Store& store = workspace.store;
    Session* session = &workspace.session;
    MemberStore* members = &workspace.members;
    CompetitionStore* comps = &workspace.competitions;

    explicit Installation(bool withClubDb = true) {
        workspace.open((dir.path() / "data").string());
        std::filesystem::create_directories(dir.path() / "data");
        // Without the club database the data directory exists but holds no club file, and none is
        // opened.
        if (withClubDb) {
            store.CreateFileBlock(session->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
            session->OpenClubDb();
        }
    }

    // A new club, selected, with its member file; year slot y open.
    void addClub(const std::string& utf8Name, int year = 1) {
        BlankClub(session->club);
        session->club.setKlubbnamn(utf8ToAnsi(utf8Name));
        int32_t n = 0;
        session->WriteClub(true, n);
        session->CreateMemberFile();
        ASSERT_TRUE(session->membersOpen());
        // The year files are closed before the club's year changes and opened again after it, so
        // the open files match the selected year.
        session->CloseYearFiles();
        session->club.setTävlingsår(static_cast<int16_t>(year));
        session->OpenYearFiles(true);
        ASSERT_TRUE(session->yearOpen());
    }

    // Writes lines (UTF-8 in the test, code page 850 with CR LF on disk).
    std::string writeFile(const std::string& name, const std::vector<std::string>& utf8Lines) {
        const std::string path = (dir.path() / name).string();
        std::ofstream out(path, std::ios::binary);
        // Binary mode keeps the CR LF exactly as written here. The text goes from UTF-8 through
        // ANSI to code page 850.
        for (const auto& l : utf8Lines) out << AnsiToOemText(utf8ToAnsi(l)) << "\r\n";
        return path;
    }
    // Writes the bytes untouched, for content that writeFile would convert or end with CR LF.
    std::string writeRaw(const std::string& name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }

    // Imports the files; the log lines come back in UTF-8.
    struct Result {
        bool complete;
        std::vector<std::string> log;
        bool has(const std::string& utf8) const {
            for (const auto& l : log)
                if (l.find(utf8) != std::string::npos) return true;
            return false;
        }
    };
    Result import(const std::vector<std::string>& paths) {
        CollectingLogList sink;
        bool ok;
        {
            // The inner block ends the importer before the log is read, so whatever it writes up
            // to its end is included.
            Importer imp(*session, *members, *comps, ui, sink);
            std::vector<Text> ansi;
            for (const auto& p : paths) ansi.push_back(utf8ToAnsi(p));
            ok = imp.ImportPaths(ansi);
        }
        Result r{ok, {}};
        for (const auto& l : sink.lines) r.log.push_back(ansiToUtf8(l));
        return r;
    }

    // The members in key order.
    std::vector<MedlRec> allMembers() {
        std::vector<MedlRec> out;
        int32_t rn = 0;
        // Rewinds and then steps forward to the end. A step that finds no record without being at
        // the end is passed over. The walk changes members->current, so a test that needs its own
        // current record must read it again.
        members->ReadMember(kReadRewind, {}, rn);
        for (;;) {
            KeyRead r = members->ReadMember(kReadNext, {}, rn);
            if (r.atEnd) break;
            if (r.found) out.push_back(members->current);
        }
        return out;
    }
    std::vector<AnmRec> allCompetitions() {
        std::vector<AnmRec> out;
        int32_t rn = 0;
        // Walks like allMembers and likewise leaves comps->current changed.
        comps->ReadCompetition(kReadRewind, {}, rn);
        for (;;) {
            KeyRead r = comps->ReadCompetition(kReadNext, {}, rn);
            if (r.atEnd) break;
            if (r.found) out.push_back(comps->current);
        }
        return out;
    }
};

inline std::string readBytes(const std::string& path) {
    // Binary, so that CR LF and all other bytes arrive as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The file's lines in UTF-8 (the CR LF ends taken off).
inline std::vector<std::string> readLines(const std::string& path) {
    const std::string b = readBytes(path);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < b.size()) {
        std::size_t e = b.find("\r\n", start);
        // A last line without CR LF still counts: "a", CR LF, "b" gives two lines. A CR LF at the
        // very end adds no empty line, and an empty file gives none.
        if (e == std::string::npos) e = b.size();
        out.push_back(ansiToUtf8(OemToAnsiText(b.substr(start, e - start))));
        start = e + 2;
    }
    return out;
}

inline std::string U(const Text& ansi) { return ansiToUtf8(ansi); }

}  // namespace tallux::test
