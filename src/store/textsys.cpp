// The two helpers that look at the machine: free memory and file existence.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "store/text.h"

namespace tallux {
namespace {

constexpr int64_t kMemoryMargin = 2048;

// "MemAvailable:" from /proc/meminfo, read into a stack buffer.
int64_t memAvailableFromProc() {
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[4096];
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof buf - 1)) {
        const ssize_t r = ::read(fd, buf + got, sizeof buf - 1 - static_cast<std::size_t>(got));
        if (r <= 0) break;
        got += r;
    }
    ::close(fd);
    buf[got] = '\0';
    const char* p = std::strstr(buf, "MemAvailable:");
    if (!p) return -1;
    p += std::strlen("MemAvailable:");
    char* end = nullptr;
    const long long kb = std::strtoll(p, &end, 10);
    if (end == p || kb < 0) return -1;
    return static_cast<int64_t>(kb) * 1024;
}

// The process's mapped size from /proc/self/statm (first field, in pages).
int64_t addressSpaceInUse() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[128];
    const ssize_t got = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (got <= 0) return -1;
    buf[got] = '\0';
    char* end = nullptr;
    const long long pages = std::strtoll(buf, &end, 10);
    if (end == buf || pages < 0) return -1;
    return static_cast<int64_t>(pages) * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

int64_t FreeMemoryBytes() {
    int64_t free = memAvailableFromProc();
    if (free < 0) {
        struct sysinfo si {};
        if (::sysinfo(&si) != 0) return 0;
        free = static_cast<int64_t>(si.freeram + si.bufferram) * si.mem_unit;
    }
    // An address-space limit on the process caps what it can still get.
    struct rlimit lim {};
    if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        const int64_t used = addressSpaceInUse();
        const int64_t cap = used < 0 ? static_cast<int64_t>(lim.rlim_cur)
                                     : static_cast<int64_t>(lim.rlim_cur) - used;
        if (cap < free) free = cap < 0 ? 0 : cap;
    }
    return free;
}

bool EnoughMemoryWith(int32_t size, int64_t freeBytes) {
    return static_cast<int64_t>(size) + kMemoryMargin <= freeBytes;
}

bool EnoughMemory(int32_t size) { return EnoughMemoryWith(size, FreeMemoryBytes()); }

int MemoryCheckCode(int32_t size) { return EnoughMemory(size) ? 0 : 4; }

namespace {

bool isFileAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The name in its folder with the letter case ignored, as the data files
// have always been found ("ANM0302.DAT" finds "Anm0302.Dat").
bool isFileIgnoringCase(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            std::string full = dir == "/" ? "/" + std::string(e->d_name) : dir + "/" + e->d_name;
            if (isFileAt(full)) {
                found = true;
                break;
            }
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

bool FileExists(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    // Paths are ANSI texts like every other text; the file system names are UTF-8.
    const std::string utf8 = ansiToUtf8(path);
    if (isFileAt(utf8) || isFileIgnoringCase(utf8)) return true;
    const std::string raw(path);
    return raw != utf8 && isFileAt(raw);
}

}  // namespace tallux
