#include "workspace/copy_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "store/blockfile.h"

namespace tallux {

namespace {

constexpr const char* kPlanMagic = "TALLUX-KOPIERING 1";

// A plain file name (so never the plan, the lock or anything outside the
// directory).
bool plainName(const std::string& s) { return store::plainFileName(s, 128); }

bool digits(const std::string& s, std::size_t from, std::size_t n) {
    if (s.size() < from + n) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool sameNoCase(const std::string& a, const std::string& b);
bool giroFileName(const std::string& n, bool anyCase);

// A name in the letter case Kopiera writes it: "MEDL01.IX" → "Medl01.Ix".
std::string canonicalCase(const std::string& n) {
    if (giroFileName(n, true)) {
        // "GIROP.DAT" → "giroP.Dat"
        std::string out = "giro";
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(n[4])));
        out += std::tolower(static_cast<unsigned char>(n[6])) == 'd' ? ".Dat" : ".Ix";
        return out;
    }
    std::string out = n;
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto up = [&](std::size_t i) {
        if (i < out.size()) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    };
    up(0);
    if (out.rfind("Medlreda", 0) == 0) up(4);
    const auto dot = out.rfind('.');
    if (dot != std::string::npos) up(dot + 1);
    return out;
}

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One of the files Kopiera copies, by the name it writes: "MedlReda.Dat",
// "MedlCC.Dat"/".Ix", "AnmYYCC.Dat"/".Ix", "LagYYCC.Dat"/".Ix" (in any
// letter case with anyCase, as an older copy may have them).
// The giro registers "giroP", "giroB", "giroN" (.Dat/.Ix) and the fee
// ledgers "AvgCC" (.Dat/.Ix), which a restore brings with the club files.
bool giroFileName(const std::string& n, bool anyCase) {
    if (n.size() < 8 || n[5] != '.') return false;
    const std::string base = n.substr(0, 5), ext = n.substr(6);
    if (anyCase) {
        return sameNoCase(base.substr(0, 4), "giro") && std::strchr("PBNpbn", base[4]) &&
               (sameNoCase(ext, "Dat") || sameNoCase(ext, "Ix"));
    }
    return base.compare(0, 4, "giro") == 0 && std::strchr("PBN", base[4]) && (ext == "Dat" || ext == "Ix");
}

bool copiedFileName(std::string n, bool anyCase = false) {
    if (giroFileName(n, anyCase)) return true;
    if (anyCase) n = canonicalCase(n);
    if (n == "MedlReda.Dat") return true;
    const auto dot = n.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string base = n.substr(0, dot), ext = n.substr(dot + 1);
    if (ext != "Dat" && ext != "Ix") return false;
    if (base.size() == 6 && base.compare(0, 4, "Medl") == 0 && digits(base, 4, 2)) return true;
    // A club's fee ledger, which a restore brings with the club files.
    if (base.size() == 5 && base.compare(0, 3, "Avg") == 0 && digits(base, 3, 2)) return true;
    return base.size() == 7 && (base.compare(0, 3, "Anm") == 0 || base.compare(0, 3, "Lag") == 0) &&
           digits(base, 3, 4);
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// A part Kopiera writes: a copied file's name + ".kopia". Nothing else in a
// directory is ever taken for one.
bool partName(const std::string& n) {
    const std::size_t k = std::strlen(kCopyPartSuffix);
    if (!endsWith(n, kCopyPartSuffix)) return false;
    const std::string of = n.substr(0, n.size() - k);
    return copiedFileName(of) || of == kPlanSettingsName;
}

// The settings file a plan may replace: an absolute path without "." or
// ".." steps ending in a plain file name (RUZU.VOZ as the program names it).
bool settingsPath(const std::string& p) {
    if (p.size() < 2 || p[0] != '/' || p.size() > 4000) return false;
    const auto slash = p.rfind('/');
    if (!plainName(p.substr(slash + 1))) return false;
    for (std::size_t from = 1; from <= slash;) {
        const std::size_t next = p.find('/', from);
        const std::string step = p.substr(from, next - from);
        if (step.empty() || step == "." || step == ".." || step.find('\n') != std::string::npos) return false;
        from = next + 1;
    }
    return true;
}

bool there(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int syncDirectory(const std::string& dir) { return store::syncDirOf(dir + "/."); }

// The parts in the directory.
std::vector<std::string> partsIn(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (partName(n)) out.push_back(n);
    }
    ::closedir(d);
    return out;
}

// A copy of a file, synced. 0 or an errno.
int copyWhole(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int e = 0;
    char buf[65536];
    for (uint64_t off = 0; e == 0;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = errno;
        if (n <= 0) break;
        e = store::writeAt(out, buf, static_cast<std::size_t>(n), off);
        off += static_cast<uint64_t>(n);
    }
    if (e == 0 && ::fsync(out) != 0) e = errno;
    ::close(in);
    if (::close(out) != 0 && e == 0) e = errno;
    return e;
}

bool readPlan(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > (1u << 20)) break;  // no plan comes near this
    }
    ::close(fd);
    return true;
}

}  // namespace

std::string CopyPlanText(const CopyPlan& p) {
    std::string t = std::string(kPlanMagic) + "\n";
    if (!p.aside.empty()) {
        t += "undan " + p.asideDirectory + "\n";
        for (const auto& n : p.aside) t += "flytta " + n + "\n";
    }
    for (const auto& r : p.renames) t += "byt " + r.from + " " + r.to + "\n";
    if (!p.settingsFile.empty()) t += "inst " + p.settingsFile + "\n";
    t += "slut\n";
    return t;
}

bool ParseCopyPlan(const std::string& text, CopyPlan& p) {
    p = CopyPlan{};
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kPlanMagic) return false;
    bool end = false;
    while (std::getline(in, line)) {
        if (end) return false;  // nothing after the end
        if (line == "slut") {
            end = true;
            continue;
        }
        const auto sp = line.find(' ');
        if (sp == std::string::npos) return false;
        const std::string key = line.substr(0, sp), rest = line.substr(sp + 1);
        if (key == "undan" && plainName(rest)) {
            p.asideDirectory = rest;
        } else if (key == "flytta" && plainName(rest) && !p.asideDirectory.empty() &&
                   (copiedFileName(rest, true) || sameNoCase(rest, "Tallux.Jnl"))) {
            p.aside.push_back(rest);
        } else if (key == "byt") {
            const auto sp2 = rest.find(' ');
            if (sp2 == std::string::npos) return false;
            CopyPlan::Rename r{rest.substr(0, sp2), rest.substr(sp2 + 1)};
            // A part over the file it is a copy of (in that file's letter case).
            if (!partName(r.from) || !plainName(r.to) ||
                !sameNoCase(r.to, r.from.substr(0, r.from.size() - std::strlen(kCopyPartSuffix))))
                return false;
            p.renames.push_back(std::move(r));
        } else if (key == "inst" && settingsPath(rest) && p.settingsFile.empty()) {
            p.settingsFile = rest;
        } else {
            return false;
        }
    }
    return end;  // a plan without its end line is not whole
}

// ------------------------------------------------------------ lock

CopyDirectoryLock::~CopyDirectoryLock() { release(); }

int CopyDirectoryLock::take(const std::string& dir) {
    release();
    const std::string path = dir + "/" + kCopyLockName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return errno;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        release();
        return e;
    }
    return 0;
}

void CopyDirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the description lets the lock go
    fd_ = -1;
}

// ------------------------------------------------------------ plan

int CommitCopyPlan(const std::string& dir, const CopyPlan& plan) {
    const std::string text = CopyPlanText(plan);
    const std::string tmp = dir + "/" + kCopyPlanName + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int e = store::writeAt(fd, text.data(), text.size(), 0);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(tmp.c_str(), (dir + "/" + kCopyPlanName).c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(tmp.c_str());
        return e;
    }
    return syncDirectory(dir);
}

int CarryOutCopyPlan(const std::string& dir, const CopyPlan& plan, std::string& failed) {
    if (!plan.aside.empty()) {
        const std::string aside = dir + "/" + plan.asideDirectory;
        bool made = there(aside);
        for (const auto& n : plan.aside) {
            const std::string from = dir + "/" + n;
            // Moved already (a file of the name there now is a new one that
            // was renamed in after it).
            if (!there(from) || there(aside + "/" + n)) continue;
            if (!made && ::mkdir(aside.c_str(), 0755) != 0 && errno != EEXIST) {
                failed = plan.asideDirectory;
                return errno;
            }
            made = true;
            if (::rename(from.c_str(), (aside + "/" + n).c_str()) != 0) {
                failed = n;
                return errno;
            }
        }
        if (there(aside)) {
            if (int e = syncDirectory(aside)) {
                failed = plan.asideDirectory;
                return e;
            }
        }
    }
    for (const auto& r : plan.renames) {
        const std::string from = dir + "/" + r.from;
        if (!there(from)) continue;  // renamed already
        if (::rename(from.c_str(), (dir + "/" + r.to).c_str()) != 0) {
            failed = r.to;
            return errno;
        }
    }
    if (!plan.settingsFile.empty()) {
        const std::string& to = plan.settingsFile;
        const std::string from = to + kCopyPartSuffix;
        if (there(from)) {
            // The settings file it replaces is kept with the other replaced files.
            const std::string keep = dir + "/" + plan.asideDirectory + "/" + kPlanSettingsName;
            if (!plan.asideDirectory.empty() && there(to) && !there(keep)) {
                if (::mkdir((dir + "/" + plan.asideDirectory).c_str(), 0755) != 0 && errno != EEXIST) {
                    failed = plan.asideDirectory;
                    return errno;
                }
                if (::link(to.c_str(), keep.c_str()) != 0) {
                    if (int e = copyWhole(to, keep)) {
                        failed = keep;
                        return e;
                    }
                }
                if (int e = syncDirectory(dir + "/" + plan.asideDirectory)) {
                    failed = plan.asideDirectory;
                    return e;
                }
            }
            if (::rename(from.c_str(), to.c_str()) != 0) {
                failed = to;
                return errno;
            }
        }
        if (int e = store::syncDirOf(to)) {
            failed = to;
            return e;
        }
    }
    if (int e = syncDirectory(dir)) {
        failed = dir;
        return e;
    }
    // Done: the plan goes last.
    if (::unlink((dir + "/" + kCopyPlanName).c_str()) != 0 && errno != ENOENT) {
        failed = kCopyPlanName;
        return errno;
    }
    return syncDirectory(dir);
}

CopyRecovery FinishInterruptedCopy(const std::string& dir, bool lockHeld) {
    CopyRecovery r;
    const std::string planPath = dir + "/" + kCopyPlanName;
    const std::string planTmp = planPath + ".tmp";
    if (!there(planPath) && !there(planTmp) && partsIn(dir).empty()) return r;  // the usual case: nothing left over
    CopyDirectoryLock lock;
    if (!lockHeld) {
        if (int e = lock.take(dir)) {
            // A directory that cannot be written (a copy on read-only media)
            // holds no plan to carry out; left-over parts do no harm there.
            if (!there(planPath)) return r;
            r.ok = false;
            r.problem = "En avbruten kopiering till \"" + dir + "\" kan inte göras färdig: " + std::strerror(e) + ".";
            return r;
        }
    }
    // Another program may have finished it while we waited for the lock.
    if (there(planPath)) {
        std::string text;
        CopyPlan plan;
        if (!readPlan(planPath, text) || !ParseCopyPlan(text, plan)) {
            r.ok = false;
            r.problem = "En avbruten kopiering till \"" + dir + "\" kan inte göras färdig: planen " +
                        kCopyPlanName + " är oläslig. Inga filer har ändrats.";
            return r;
        }
        std::string failed;
        if (int e = CarryOutCopyPlan(dir, plan, failed)) {
            r.ok = false;
            const bool restore = plan.asideDirectory.rfind("ersatt-", 0) == 0;
            r.problem = (restore ? "En avbruten återställning i \"" : "En avbruten kopiering till \"") + dir +
                        "\" kunde inte göras färdig (\"" + failed + "\": " + std::strerror(e) +
                        "). Den görs färdig nästa gång.";
            return r;
        }
        r.rolledForward = true;
        r.restore = plan.asideDirectory.rfind("ersatt-", 0) == 0;
        r.done = r.restore ? "En avbruten återställning har gjorts färdig; de ersatta filerna finns i \"" + dir + "/" +
                                 plan.asideDirectory + "\"."
                           : "En avbruten kopiering till \"" + dir + "\" har gjorts färdig.";
    }
    // What no plan names is a copy that never got as far as its plan (or
    // was killed while it was writing it).
    for (const auto& n : partsIn(dir))
        if (::unlink((dir + "/" + n).c_str()) == 0) ++r.partsRemoved;
    const bool tmpRemoved = ::unlink(planTmp.c_str()) == 0;
    if (r.partsRemoved > 0 || tmpRemoved) syncDirectory(dir);
    return r;
}

std::string CopyPartName(const std::string& fileName) {
    if (sameNoCase(fileName, kPlanSettingsName)) return std::string(kPlanSettingsName) + kCopyPartSuffix;
    if (!copiedFileName(fileName, true)) return {};
    return canonicalCase(fileName) + kCopyPartSuffix;
}

bool CopyPlanWaiting(const std::string& dir) { return there(dir + "/" + kCopyPlanName); }

std::string NewSetAsideName(const std::string& dir) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    for (int k = 0;; ++k) {
        std::string name = std::string("Undanlagt-") + stamp + (k ? "-" + std::to_string(k) : "");
        if (!there(dir + "/" + name)) return name;
    }
}

}  // namespace tallux
