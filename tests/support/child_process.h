// Running a piece of a test in a child process (fork), with a pipe for it to
// report through. The child ends with _exit, never returning into the test.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tallux::test {

class Child {
public:
    // Starts body(writeFd) in a child; its return value is the exit code.
    explicit Child(const std::function<int(int writeFd)>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    void kill(int sig);
    // Waits for the end; the exit code, or 128 + signal number.
    int wait();
    // Everything the child wrote so far (after wait: everything), as 32-bit words.
    std::vector<int32_t> words();

private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    bool waited_ = false;
    int status_ = 0;
    std::vector<char> buffer_;
};

// Writes one 32-bit word to the pipe (for the child).
void report(int fd, int32_t word);

}  // namespace tallux::test
