// One running program per user: a lock file in the user's runtime directory,
// held with an open-file-description lock for as long as the program runs.
// The system drops the lock when the process ends, so a crashed run never
// blocks the next start.
#pragma once

#include <string>

namespace tallux {

class InstanceLock {
public:
    enum class Result {
        Acquired,     // this is the first instance
        Held,         // another running instance holds the lock
        Unavailable,  // the lock file cannot be made or trusted; error() says why
    };

    // path empty: DefaultPath().
    explicit InstanceLock(std::string path = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result acquire();
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    // $XDG_RUNTIME_DIR/tallux.lock, or /tmp/tallux-<uid>/tallux.lock when the
    // runtime directory is not set.
    static std::string DefaultPath();

private:
    std::string path_;
    std::string error_;
    int fd_ = -1;
};

}  // namespace tallux
