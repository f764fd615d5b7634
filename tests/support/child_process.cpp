/*
 * Runs a function in a forked child and gathers the 32-bit words it sends through a pipe. The
 * child writes with report() and ends with _exit, while the parent reads without blocking and
 * collects the exit status once. Bytes read stay in buffer_, so each call of words() returns
 * everything from the start.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tallux::test {

Child::Child(const std::function<int(int)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::close(fds[0]);
        int code = body(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    readFd_ = fds[0];
    ::fcntl(readFd_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
    // The kill has to come first, or wait() would block for as long as the child runs.
    if (!waited_) {
        kill(SIGKILL);
        wait();
    }
    if (readFd_ >= 0) ::close(readFd_);
}

void Child::kill(int sig) {
    if (pid_ > 0 && !waited_) ::kill(pid_, sig);
}

int Child::wait() {
    // A child can be reaped only once, so later calls answer from the stored status.
    if (!waited_) {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
    }
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
}

std::vector<int32_t> Child::words() {
    char buf[4096];
    while (true) {
        ssize_t n = ::read(readFd_, buf, sizeof buf);
        if (n > 0) {
            buffer_.insert(buffer_.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // Only whole words are returned: of 10 bytes two words come out, and the other two bytes wait
    // in buffer_ for the rest.
    std::vector<int32_t> out(buffer_.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), buffer_.data(), out.size() * 4);
    return out;
}

void report(int fd, int32_t word) {
    const char* p = reinterpret_cast<const char*>(&word);
    std::size_t left = 4;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace tallux::test
