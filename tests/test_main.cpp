// The system's tests run under the locale of the environment, as the desktop
// program does once Qt has set it: under sv_SE.UTF-8 the C library's numbers
// take a decimal comma, and nothing the system reads or writes may notice.
//
// tallux-cli keeps automatic backups in $XDG_DATA_HOME/tallux/backups after
// an import or a restore: the tests give it a folder of their own, so that
// none reaches the home directory of whoever runs them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    char xdg[] = "/tmp/tallux-tests-xdg-XXXXXX";
    const bool own = ::mkdtemp(xdg) != nullptr;
    if (own) ::setenv("XDG_DATA_HOME", xdg, 1);
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (own) std::filesystem::remove_all(xdg, ec);
    return rc;
}
