#include <gtest/gtest.h>

#include <filesystem>

#include "exchange_fixture.h"

using namespace tallux;

// The fuzzer's seed and finding files: every one ends in a finished log and
// leaves the member index and file in agreement.
TEST(ImportCorpus, EveryFileIsImportedToAFinishedLogAndConsistentFiles) {
    const std::filesystem::path corpus = std::filesystem::path(TALLUX_TEST_DATA) / "import-corpus";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        test::Installation inst;
        inst.addClub("Korpus", 1);
        auto r = inst.import({entry.path().string()});
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(r.log.back(), "IMPORT KLAR!");
        if (inst.session->membersOpen()) {
            EXPECT_EQ(static_cast<int32_t>(inst.allMembers().size()), inst.session->memberCount());
        }
        ++files;
    }
    EXPECT_GE(files, 10);
}
