#include <gtest/gtest.h>

#include "ui/progress_throttle.h"

using namespace tallux;
using namespace std::chrono_literals;

namespace {

ProgressThrottle::Clock::time_point fakeNow;
ProgressThrottle::Clock::time_point now() { return fakeNow; }

}  // namespace

// 3000 lines reported over 1.5 s (half a millisecond each) are shown about
// fifteen times; a state is never shown sooner than a tenth of a second
// after the one before.
TEST(ProgressThrottle, ShowsAboutTenStatesASecond) {
    fakeNow = {};
    ProgressThrottle t(&now);
    int shown = 0;
    for (int i = 0; i < 3000; ++i) {
        fakeNow += 500us;
        if (t.due()) ++shown;
    }
    EXPECT_EQ(shown, 15);
    t.restart();
    fakeNow += 99ms;
    EXPECT_FALSE(t.due());
    fakeNow += 1ms;
    EXPECT_TRUE(t.due());
    EXPECT_FALSE(t.due());
}

// Only the lines that changed since they were last shown are taken, in line
// order, each with its latest text.
TEST(ProgressLines, KeepTheLatestTextOfEveryLine) {
    ProgressLines l;
    l.set(3, "Add: 0001 Mod: 0000");
    l.set(2, "eins");
    l.set(3, "Add: 0002 Mod: 0000");
    l.set(9, "ignored");
    EXPECT_EQ(l.takePending(), (std::vector<int>{2, 3}));
    EXPECT_EQ(l.text(3), "Add: 0002 Mod: 0000");
    EXPECT_FALSE(l.anyPending());
    l.set(2, "eins");  // the same text is nothing new
    EXPECT_FALSE(l.anyPending());
    l.set(2, "zwei");
    EXPECT_EQ(l.takePending(), (std::vector<int>{2}));
    EXPECT_EQ(l.text(9), "");
}
