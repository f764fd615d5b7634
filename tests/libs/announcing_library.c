/* A shared library with none of the functions the programs look for, put
   under the file name of a library they load themselves: loading it says so
   on standard error, so a test sees whether a program loaded the library at
   all, and that the feature then finds it lacking. */
#include <unistd.h>

__attribute__((constructor)) static void announce(void) {
    static const char text[] = "[announcing library loaded]\n";
    (void)!write(2, text, sizeof text - 1);
}
