/*
 * Checks that termination handlers run newest first, that a disarmed guard is skipped and that a
 * run empties the list. The second test needs a real program exit, so a forked child calls
 * std::exit and its handler reports through a pipe.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/termination.h"

using namespace tallux;

TEST(Termination, LastRegisteredRunsFirstAndClosedStatesAreGone) {
    std::vector<std::string> ran;
    TerminationGuard club, members, year;
    club.arm("club", [&] { ran.push_back("club"); });
    members.arm("members", [&] { ran.push_back("members"); });
    year.arm("year", [&] { ran.push_back("year"); });
    members.disarm();  // the member file was closed properly
    TerminationHandlers::runAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"year", "club"}));
    EXPECT_EQ(TerminationHandlers::count(), 0);
    TerminationHandlers::runAll();  // a second run finds nothing
    EXPECT_EQ(ran.size(), 2u);
}

TEST(Termination, HandlersRunWhenTheProgramExitsWithoutClosing) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        TerminationHandlers::install();
        TerminationHandlers::add("member file", [fd = fds[1]] { (void)!write(fd, "M", 1); });
        std::exit(3);  // ends without closing
    }
    // The parent must drop its own write end, or read would block forever if the child ended
    // without writing; now it returns 0.
    close(fds[1]);
    char c = 0;
    ssize_t n = read(fds[0], &c, 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(c, 'M');
    EXPECT_EQ(WEXITSTATUS(status), 3);
}
