#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tallux {

namespace {

// A private directory of ours: made when missing, refused when it is a link,
// another user's, or open to others.
bool privateDirectory(const std::string& dir, std::string& error) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        error = dir + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0) {
        error = dir + ": inte en egen katalog";
        return false;
    }
    return true;
}

}  // namespace

std::string InstanceLock::DefaultPath() {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (run && *run) return std::string(run) + "/tallux.lock";
    return "/tmp/tallux-" + std::to_string(getuid()) + "/tallux.lock";
}

InstanceLock::InstanceLock(std::string path) : path_(path.empty() ? DefaultPath() : std::move(path)) {}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire() {
    if (fd_ >= 0) return Result::Acquired;
    error_.clear();
    auto slash = path_.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path_.substr(0, slash);
    // The fallback directory in the shared /tmp must be ours alone.
    if (dir.rfind("/tmp/tallux-", 0) == 0 && !privateDirectory(dir, error_)) return Result::Unavailable;
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = path_ + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        int e = errno;
        close(fd);
        if (e == EAGAIN || e == EACCES) return Result::Held;
        error_ = path_ + ": " + std::strerror(e);
        return Result::Unavailable;
    }
    // The holder's process number, for whoever looks at the file.
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        ssize_t w = pwrite(fd, pid.data(), pid.size(), 0);
        (void)w;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    close(fd_);  // closing the last descriptor of the description drops the lock
    fd_ = -1;
}

}  // namespace tallux
