/*
 * Tests Extendhandles, which starts the store from the command line and the process's file handle
 * limit. A stub Ui collects the text it prints, and the Store shows whether it started, in which
 * network mode or with which error. The tests that change the handle limit run in a child process,
 * because setrlimit acts on the whole process and would affect later tests.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "app/extendhandles.h"
#include "child_process.h"
#include "store/ansi.h"
#include "store/isam.h"

using namespace tallux;

namespace {

// Answers each question at once, so no test waits for a user, and keeps only what goes through
// textOutput. The text is copied because a string_view does not own its characters.
struct TextUi : Ui {
    std::vector<std::string> lines;
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Ok; }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view ansi) override { lines.emplace_back(ansi); }
};

TEST(Extendhandles, NetworkModeFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        int mode;
    };
    // Mode 2 needs "/net" inside one argument, in either case and anywhere in it, as in
    // C:/NETWORK. Split over two arguments or without the slash it gives 0.
    for (const Case& c : std::vector<Case>{{{"tallux"}, 0},
                                          {{"tallux", "/net"}, 2},
                                          {{"tallux", "-x", "C:/NETWORK"}, 2},
                                          {{"tallux", "/ne", "t"}, 0},
                                          {{"tallux", "NET"}, 0}}) {
        Store s;
        TextUi ui;
        EXPECT_TRUE(Extendhandles(s, c.args, ui));
        EXPECT_TRUE(s.started());
        EXPECT_EQ(s.networkMode(), c.mode) << c.args.back();
        EXPECT_TRUE(ui.lines.empty());
    }
}

TEST(Extendhandles, TooFewFileHandlesGive10192AndTheDiagnostics) {
    test::Child child([](int fd) {
        // With the hard limit equal to the soft one there is no room to raise it. The return codes
        // 1 to 4 tell which step failed.
        rlimit rl{20, 20};
        if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return 1;
        Store s;
        TextUi ui;
        bool ok = Extendhandles(s, {"tallux"}, ui);
        if (ok || s.StoreOK() || s.IsamError() != isam_err::Handles || s.started()) return 2;
        if (ui.lines.size() != 4) return 3;
        char dos[8];
        // Padded to three places as in the message: an error 24 becomes " 24".
        std::snprintf(dos, sizeof dos, "%3d", s.IsamDosError());
        const std::vector<std::string> want = {
            std::string("IsamDosError: ") + dos + " IsamError: 10192 IsamErrorClass:  3",
            std::string("Ej tillräckligt minne vid initiering av BTREE!"_ansi),
            std::string("eller, Fel nätverk. Kan endast köras lokalt!"_ansi),
            std::string("eller, Arbetsstationens nummer för högt >4 eller >D"_ansi)};
        for (std::size_t i = 0; i < 4; ++i)
            if (ui.lines[i] != want[i]) {
                // Tells the parent which of the four lines was the first to differ.
                test::report(fd, static_cast<int32_t>(i));
                return 4;
            }
        return 0;
    });
    EXPECT_EQ(child.wait(), 0);
}

TEST(Extendhandles, HandlesAreRaisedWhenTheHardLimitAllows) {
    test::Child child([](int) {
        // Starts with a soft limit of 10 under a hard limit of 64, so the call can raise it
        // without extra rights.
        rlimit rl{10, 64};
        if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return 1;
        Store s;
        TextUi ui;
        if (!Extendhandles(s, {"tallux"}, ui)) return 2;
        getrlimit(RLIMIT_NOFILE, &rl);
        // rl now holds the limit after the call: the soft value must have gone from 10 to at least
        // 38.
        return rl.rlim_cur >= 38 ? 0 : 3;
    });
    EXPECT_EQ(child.wait(), 0);
}

}  // namespace
