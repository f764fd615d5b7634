/*
 * Prints with the real program to a CUPS daemon that belongs to the test, and checks what comes
 * out at the other end. Each test first builds a PrivateCups, whose script starts the daemon and a
 * queue; status 77 skips the test and another non-zero status fails it. The print command then
 * reaches the daemon through CUPS_SERVER and the queue name. One test waits for the finished PDF
 * and reads its text, the other makes the queue reject jobs and then stops it, and looks at exit
 * codes, messages and waiting jobs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "print_cli_fixture.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(TALLUX_SOURCE_DIR) + "/tests/cups/private-cupsd.sh";

// A CUPS daemon of the test's own with a cups-pdf queue; stopped and
// removed again however the test ends.
struct PrivateCups {
    // The destructor body runs before the members are destroyed, so the stop command still has
    // this directory to work in.
    test::TempDir dir;
    std::string queue = "tallux-test-" + std::to_string(::getpid());
    // The process id spreads the ports over 20000..39999, so test processes running side by side
    // seldom meet: id 41234 gives 21234.
    int port = 20000 + ::getpid() % 20000;
    int started = -1;
    PrivateCups() {
        // A port someone else holds gives way to the next one.
        for (int attempt = 0; attempt < 5; ++attempt, port += 7) {
            // Each attempt overwrites start.log, so the log shown on failure is that of the last
            // attempt.
            started = test::RunCommand(kScript + " start " + dir.str() + " " + std::to_string(port) + " " + queue +
                                       " >" + (dir / "start.log") + " 2>&1")
                          .status;
            // Returning here skips the port += 7 of the loop, so server() names the port that was
            // really used. On 77 another port would not help.
            if (started == 0 || started == 77) return;
            // The next attempt uses the same directory and queue name, so what this one left
            // behind is stopped first. After five failures started keeps the last status, for the
            // test to assert on.
            test::RunCommand(kScript + " stop " + dir.str() + " " + queue);
        }
    }
    ~PrivateCups() { test::RunCommand(kScript + " stop " + dir.str() + " " + queue); }
    std::string server() const { return "127.0.0.1:" + std::to_string(port); }
};

// The PDF cups-pdf wrote, once its size has stayed the same for a moment.
std::string waitForPdf(const fs::path& out, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string last;
    std::uintmax_t size = 0;
    while (std::chrono::steady_clock::now() < end) {
        // With an error code the iterator over a directory that cannot be opened is simply empty
        // instead of throwing, so polling may begin before the directory exists.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out, ec))
            if (e.path().extension() == ".pdf") {
                const auto s = fs::file_size(e.path(), ec);
                // A file counts as finished when two looks in a row, 300 ms apart, find the same
                // path with the same size above zero. Two PDFs in the directory would take turns
                // in last and never match, so each daemon should print one.
                if (!ec && s > 0 && e.path().string() == last && s == size) return last;
                last = e.path().string();
                size = s;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // An empty path means the time ran out; the caller must test for it.
    return {};
}

}  // namespace

TEST(CupsPrint, AMemberListPrintsOnACupsPdfQueue) {
    PrivateCups cups;
    // Skipping and asserting return from the function they stand in, so the constructor only
    // records its status and the test itself decides.
    if (cups.started == 77) GTEST_SKIP() << "cupsd kan inte startas här: " << test::readBytes(cups.dir / "start.log");
    ASSERT_EQ(cups.started, 0) << test::readBytes(cups.dir / "start.log");

    test::TempDir work;
    const std::string data = test::MakePrintData(work, 40);
    const auto r = test::RunCommand("CUPS_SERVER=" + cups.server() + " " + test::CliWithoutDisplay() +
                                    " print memberlist-all --data " + data + " --club 1 --printer " + cups.queue +
                                    " 2>" + (work / "err.txt"));
    ASSERT_EQ(r.status, 0) << test::readBytes(work / "err.txt");
    EXPECT_NE(r.out.find("skrivaren " + cups.queue), std::string::npos);

    // Exit status 0 does not show that anything was printed, as the stopped queue in the next test
    // gives 0 too. Only the file proves it.
    const std::string pdf = waitForPdf(cups.dir.path() / "out", std::chrono::seconds(90));
    ASSERT_FALSE(pdf.empty()) << test::readBytes(cups.dir / "log/error_log");
    // The list has to pass one page for the continuation heading checked below to appear.
    EXPECT_EQ(test::PdfPages(pdf), 2);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("medlemsrapport"), std::string::npos) << text;
    EXPECT_NE(text.find("Söderström"), std::string::npos);
    EXPECT_NE(text.find("Ärlebäck"), std::string::npos);
    EXPECT_NE(text.find("\"medlemsrapport\" forts..."), std::string::npos);
    EXPECT_NE(text.find("Antal utskrivna medlemmar: 40"), std::string::npos);
}

TEST(CupsPrint, AQueueThatRejectsJobsIsAFailureAndAStoppedOneKeepsTheJob) {
    PrivateCups cups;
    if (cups.started == 77) GTEST_SKIP() << "cupsd kan inte startas här: " << test::readBytes(cups.dir / "start.log");
    ASSERT_EQ(cups.started, 0) << test::readBytes(cups.dir / "start.log");
    test::TempDir work;
    const std::string data = test::MakePrintData(work, 8);
    const std::string env = "PATH=$PATH:/usr/sbin CUPS_SERVER=" + cups.server() + " ";
    // Standard error goes to the same file on each call, so err.txt holds the messages of the
    // latest print only.
    const auto print = [&] {
        return test::RunCommand(env + test::CliWithoutDisplay() + " print memberlist-all --data " + data +
                                " --club 1 --printer " + cups.queue + " 2>" + (work / "err.txt"));
    };
    ASSERT_EQ(test::RunCommand(env + "cupsreject -h " + cups.server() + " " + cups.queue).status, 0);
    const auto refused = print();
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(test::readBytes(work / "err.txt").find("Skrivaren \"" + cups.queue + "\" tar inte emot utskrifter"),
              std::string::npos)
        << test::readBytes(work / "err.txt");
    // A refused print must not leave a job behind in the queue.
    EXPECT_EQ(test::RunCommand(env + "lpstat -h " + cups.server() + " -o " + cups.queue).out, "");

    // CUPS keeps accepting jobs apart from processing them. The queue must accept again before it
    // is disabled, or the second print would be refused like the first instead of waiting.
    ASSERT_EQ(test::RunCommand(env + "cupsaccept -h " + cups.server() + " " + cups.queue).status, 0);
    ASSERT_EQ(test::RunCommand(env + "cupsdisable -h " + cups.server() + " " + cups.queue).status, 0);
    const auto stopped = print();
    EXPECT_EQ(stopped.status, 0) << test::readBytes(work / "err.txt");
    EXPECT_NE(stopped.out.find("medlemsrapport: 8 medlemmar, skrivaren " + cups.queue), std::string::npos);
    EXPECT_NE(test::readBytes(work / "err.txt").find("är stoppad: utskriften väntar i kön"), std::string::npos)
        << test::readBytes(work / "err.txt");
    // lpstat names a job by its queue, a hyphen and a number, so the queue name with a hyphen
    // shows that a job is waiting.
    EXPECT_NE(test::RunCommand(env + "lpstat -h " + cups.server() + " -o " + cups.queue).out.find(cups.queue + "-"),
              std::string::npos);
}
