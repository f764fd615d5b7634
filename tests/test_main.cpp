// The system's tests run under the locale of the environment, as the desktop
// program does once Qt has set it: under sv_SE.UTF-8 the C library's numbers
// take a decimal comma, and nothing the system reads or writes may notice.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
