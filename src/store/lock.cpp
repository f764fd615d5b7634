/*
 * Coordinates the programs that share a block through one-byte locks on a side file and a counter
 * stored in it. open returns with the access lock still held, so others wait until the caller
 * releases it with unlock. From then on lockShared or lockExclusive and unlock bracket each use,
 * with bump called before the unlock that follows a change. Leaving goes through beginLeave, then
 * removeFile for the last user, then close.
 */
#include "lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tallux::store {

namespace {
constexpr off_t kUsers = 0;
constexpr off_t kAccess = 1;
constexpr off_t kProbe = 2;
constexpr off_t kCounter = 16;

// Returns 0 or the errno value. These locks belong to the open file description, not the process,
// so two DiaFile objects in one program also exclude each other; l_pid must be 0 for them.
int ofdLock(int fd, short type, off_t start, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    fl.l_pid = 0;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        return errno;
    }
    return 0;
}
}  // namespace

DiaFile::~DiaFile() { close(); }

IoError DiaFile::setLock(short type, off_t start, bool wait) {
    if (fd_ < 0) return {isam_err::LockFailed, EBADF};
    if (int e = ofdLock(fd_, type, start, wait)) return {isam_err::LockFailed, e};
    return {};
}

IoError DiaFile::open(const std::string& path, bool& alone) {
    close();
    path_ = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return {isam_err::LockFailed, errno};
        if (IoError e = setLock(F_WRLCK, kAccess, true)) {
            close();
            return e;
        }
        // The last user may have removed the file while we waited for it.
        struct stat a {}, b {};
        // A leaving user unlinks the file while holding the access lock, so a waiter can win the
        // lock on a file that no longer has a name. Going on with it would leave two programs
        // locking different files. Equal inode and device show that the path still leads to this
        // file; otherwise it is opened again.
        if (::fstat(fd_, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev)
            break;
        close();
    }
    if (fd_ < 0) return {isam_err::LockFailed, EAGAIN};

    // Probe: a second open file description must see our lock.
    int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (other < 0) {
        int e = errno;
        close();
        return {isam_err::LockFailed, e};
    }
    bool works = false;
    // The access lock is held here, so no other program probes this byte at the same time.
    if (ofdLock(fd_, F_WRLCK, kProbe, false) == 0) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kProbe;
        fl.l_len = 1;
        works = ::fcntl(other, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK &&
                ofdLock(other, F_WRLCK, kProbe, false) != 0;
        ofdLock(fd_, F_UNLCK, kProbe, false);
    }
    ::close(other);
    if (!works) {
        close();
        return {isam_err::LockFailed, ENOLCK};
    }

    // Getting the byte exclusively shows that nobody else holds it shared. The next call turns
    // that lock into a shared one, so later programs can join and will notice this one.
    alone = ofdLock(fd_, F_WRLCK, kUsers, false) == 0;
    if (int e = ofdLock(fd_, F_RDLCK, kUsers, false)) {
        close();
        return {isam_err::LockFailed, e};
    }
    return {};
}

IoError DiaFile::beginLeave(bool& last) {
    if (IoError e = setLock(F_WRLCK, kAccess, true)) return e;
    // Tries to raise this program's shared lock to exclusive, which fails while another user still
    // holds the byte.
    last = ofdLock(fd_, F_WRLCK, kUsers, false) == 0;
    return {};
}

void DiaFile::removeFile() {
    // Has to run before close, while the locks are held and fd_ is valid; after close it does
    // nothing.
    if (fd_ >= 0) ::unlink(path_.c_str());
}

void DiaFile::close() {
    if (fd_ >= 0) ::close(fd_);  // closing the description drops its locks
    fd_ = -1;
}

IoError DiaFile::lockShared() { return setLock(F_RDLCK, kAccess, true); }
IoError DiaFile::lockExclusive() { return setLock(F_WRLCK, kAccess, true); }
void DiaFile::unlock() {
    if (fd_ >= 0) ofdLock(fd_, F_UNLCK, kAccess, false);
}

uint64_t DiaFile::counter() {
    uint8_t b[8] = {};
    if (fd_ < 0 || readAt(fd_, b, 8, kCounter) != 0) return 0;
    return getU64(b);
}

IoError DiaFile::bump() {
    uint8_t b[8];
    // Reading and writing are two steps, so without the exclusive lock two programs could both
    // read 7 and both write 8, losing one change.
    putU64(b, counter() + 1);
    if (int e = writeAt(fd_, b, 8, kCounter)) return {isam_err::IoWrite, e};
    return {};
}

}  // namespace tallux::store
