/*
 * Tests writing, checking, restoring and pruning backup archives on real files, partly by direct
 * calls and partly through the command line program. The fixture builds a data directory with that
 * program; tests then compare name-to-digest maps taken before and after an operation, which shows
 * both what was restored and that a refusal changed nothing. Hand-made archives supply entries the
 * program would not write. Times are passed in as values, so most archive and aside directory
 * names can be predicted. Some tests change the umask or environment of the whole process and put
 * it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/backup_archive.h"
#include "app/settings.h"
#include "testsupport.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// Reads the bytes unaltered. A file that cannot be opened gives an empty string, so a comparison
// with known content also catches a missing file.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The same hash function that the manifest lines are made with, given as hex text.
std::string digest(const std::string& bytes) {
    return Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Every file below a directory with the digest of its bytes (names relative).
// The files of a directory and their digests. The operation journal is left
// out: it holds no data once the files are closed and is no part of a backup.
std::map<std::string, std::string> contents(const fs::path& dir) {
    // Names are relative and include subdirectories, so files put aside by a restore show up as
    // "ersatt-.../name" and can be looked up in the same map.
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        // The journal and the lock a restore or copy takes are no data.
        if (e.is_regular_file() && e.path().filename() != "Tallux.Jnl" &&
            e.path().filename() != ".tallux-kopiering.lock")
            m[fs::relative(e.path(), dir).string()] = digest(readAll(e.path()));
    return m;
}

int cli(const std::string& args, std::string* out = nullptr) {
    // The command goes through the shell, so paths in args must not contain spaces or shell
    // characters. Error output is joined to the normal output so tests can search both.
    const std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // pclose waits for the program and gives its wait status, from which the exit code is taken.
    // Output is read to the end first, so the program cannot block on a full pipe.
    const int rc = pclose(p);
    if (out) *out = text;
    return WEXITSTATUS(rc);
}

// Fixes year and month and lets the test choose the rest: at(22, 5, 30, 12) gives a file name
// whose time part is 053012.
LocalTime at(int day, int hour, int minute = 0, int second = 0) {
    LocalTime t;
    t.year = 2026, t.month = 12, t.day = day, t.hour = hour, t.minute = minute, t.second = second;
    return t;
}

// A data directory with a club that has members, competitions with entries
// and team entries, made by the program's own import.
struct FullClub : ::testing::Test {
    // Must stay first: the two paths below are built from it during initialisation.
    test::TempDir tmp;
    std::string data = tmp / "data";
    // Only the name is set; the folder does not exist until the first backup creates it.
    std::string folder = tmp / "backups";

    // Runs the program as a user would, in the order it needs: the directory, then a club, then
    // the imports that fill it. ASSERT in SetUp keeps the test body from running on a half-built
    // directory.
    void SetUp() override {
        ASSERT_EQ(cli("init --data " + data), 0);
        ASSERT_EQ(cli("add-club --data " + data + " --name Kvistra"), 0);
        const std::string corpus = std::string(TALLUX_TEST_DATA) + "/import-corpus/";
        std::string out;
        ASSERT_EQ(cli("import --data " + data + " " + corpus + "club.txt " + corpus + "competitions.txt", &out), 0) << out;
        // Right size, with a single repeated byte as content. The tests use other byte values for
        // later versions, so the first byte tells which one a file holds.
        writeAll(fs::path(data) / "RUZU.VOZ", std::string(kSettingsFileSize, '\x01'));
    }
};

TEST_F(FullClub, RestoredIntoAnEmptyDirectoryGivesTheSameBytesAndACleanCheck) {
    const auto before = contents(data);
    // Guards the comparisons below, which would also hold for two empty directories.
    ASSERT_GT(before.size(), 4u);
    BackupResult b = WriteBackup(data, data + "/RUZU.VOZ", folder, at(22, 5, 30, 12));
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(fs::path(b.path).filename(), "tallux-20261222-053012.tar.gz");

    ArchiveInfo info = ReadArchiveInfo(b.path);
    ASSERT_TRUE(info.readable) << info.problem;
    EXPECT_EQ(info.created, "2026-12-22 05:30:12");
    EXPECT_FALSE(info.automatic);
    ASSERT_GE(info.clubs.size(), 1u);
    EXPECT_EQ(info.clubs[0], "1 Kvistra");
    // The archive lists exactly as many files as contents finds, so the journal and lock files
    // left out there are not in the archive either.
    EXPECT_EQ(info.files.size(), before.size());

    const std::string fresh = tmp / "fresh";
    // The target directory does not exist yet; the restore has to create it.
    BackupResult r = RestoreBackup(b.path, fresh, fresh + "/RUZU.VOZ", at(22, 6));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.asideDirectory.empty());  // nothing was replaced
    EXPECT_EQ(contents(fresh), before);
    std::string out;
    // Equal bytes are not the whole proof: the program's own check must also accept the restored
    // files.
    EXPECT_EQ(cli("check --data " + fresh, &out), 0) << out;
}

TEST_F(FullClub, ARestoreOverDataKeepsTheReplacedFilesAside) {
    BackupResult b = WriteBackup(data, data + "/RUZU.VOZ", folder, at(22, 5));
    ASSERT_TRUE(b.ok) << b.message;
    const auto original = contents(data);
    // Later work: a new club's file and a changed settings file.
    writeAll(fs::path(data) / "Medl07.Dat", "newer");
    writeAll(fs::path(data) / "RUZU.VOZ", std::string(kSettingsFileSize, '\x02'));
    const auto later = contents(data);

    // The callback may change the settings image before it is put in place. It must run once, and
    // the 'P' it writes must be what ends up in the file.
    int patched = 0;
    BackupResult r = RestoreBackup(b.path, data, data + "/RUZU.VOZ", at(22, 7, 15),
                                   [&](std::vector<uint8_t>& image) { ++patched, image[0] = 'P'; });
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(patched, 1);
    // The name comes from the time passed to the restore, here 7:15, giving 071500.
    EXPECT_EQ(r.asideDirectory, data + "/ersatt-20261222-071500");
    auto now = contents(data);
    // A restore brings back the whole directory as it was, so a data file that the archive lacks
    // is moved out too.
    EXPECT_FALSE(now.count("Medl07.Dat"));
    EXPECT_EQ(readAll(fs::path(data) / "RUZU.VOZ")[0], 'P');
    // The settings file is skipped because the callback changed its first byte on purpose.
    for (const auto& [name, bytes] : original)
        if (name != "RUZU.VOZ") {
            EXPECT_EQ(now[name], bytes) << name;
        }
    // Everything that was there before the restore is kept, byte for byte.
    for (const auto& [name, bytes] : later) EXPECT_EQ(now["ersatt-20261222-071500/" + name], bytes) << name;
    EXPECT_FALSE(fs::exists(fs::path(data) / kRestoreWorkDir));
}

// The desktop's settings file lies outside the data directory: it is
// switched with the data files, and the one it replaces is kept with them.
TEST_F(FullClub, ASettingsFileElsewhereIsReplacedWithTheFilesAndKept) {
    BackupResult b = WriteBackup(data, data + "/RUZU.VOZ", folder, at(22, 5));
    ASSERT_TRUE(b.ok) << b.message;
    const std::string config = tmp / "config";
    fs::create_directories(config);
    // Differs from the 1-bytes stored in the archive, so the file put in place and the one put
    // aside cannot be confused.
    const std::string mine(kSettingsFileSize, '\x07');
    writeAll(fs::path(config) / "RUZU.VOZ", mine);
    BackupResult r = RestoreBackup(b.path, data, config + "/RUZU.VOZ", at(22, 8));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.settingsRestored);
    // The data directory's copy was what the archive was made from, so it serves as the expected
    // content.
    EXPECT_EQ(readAll(fs::path(config) / "RUZU.VOZ"), readAll(fs::path(data) / "RUZU.VOZ"));
    EXPECT_EQ(readAll(fs::path(r.asideDirectory) / "RUZU.VOZ"), mine);
    // Neither the temporary copy beside the settings file nor the work directory may remain after
    // a finished switch.
    EXPECT_FALSE(fs::exists(fs::path(config) / "RUZU.VOZ.kopia"));
    EXPECT_FALSE(fs::exists(fs::path(data) / ".tallux-kopiering"));
}

TEST_F(FullClub, ADamagedArchiveIsRefusedAndNothingIsReplaced) {
    BackupResult b = WriteBackup(data, "", folder, at(22, 5));
    ASSERT_TRUE(b.ok) << b.message;
    const std::string good = readAll(b.path);
    const auto before = contents(data);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // Exclusive or with a value other than zero is certain to change the byte; writing a fixed
    // value could happen to match it.
    flipped[flipped.size() / 2] ^= 0x55;
    const Damage cases[] = {
        {"a flipped byte", flipped},
        {"cut short", good.substr(0, good.size() * 2 / 3)},
        {"no archive at all", "hello"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const std::string path = tmp / "damaged.tar.gz";
        writeAll(path, c.bytes);
        // VerifyArchive returns a description of the problem, and an empty text for an archive in
        // order.
        EXPECT_FALSE(VerifyArchive(path).empty()) << c.what;
        BackupResult r = RestoreBackup(path, data, "", at(22, 6));
        EXPECT_FALSE(r.ok) << c.what;
        // The message must tell the user that no files were changed, and the comparison after it
        // proves that this is true.
        EXPECT_NE(r.message.find("Inga filer har ändrats"), std::string::npos) << r.message;
        EXPECT_EQ(contents(data), before) << c.what;
    }
    std::string out;
    // --yes answers the question about replacing data; it does not override the archive check, so
    // the exit code is still 1.
    EXPECT_EQ(cli("restore --data " + data + " " + (tmp / "damaged.tar.gz") + " --yes", &out), 1);
    EXPECT_NE(out.find("återställs inte"), std::string::npos) << out;
    EXPECT_EQ(contents(data), before);
}

// Archives made by hand, for entries the program never writes.
std::string handMade(const fs::path& path, const std::string& manifest,
                     const std::vector<std::pair<std::string, std::string>>& entries, bool symlink = false) {
    // libarchive wants the filter and format chosen before the file is opened.
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, path.c_str());
    // The size has to be in the header before any data is written. A link carries its target in
    // the header and so has size 0 and no data.
    auto add = [&](const std::string& name, const std::string& body, bool link) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        if (link) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, "/etc/passwd");
            archive_entry_set_size(e, 0);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
        }
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        if (!link) archive_write_data(a, body.data(), body.size());
        archive_entry_free(e);
    };
    // The manifest goes first and is a regular file even when symlink is set; the flag applies to
    // the entries after it.
    add("MANIFEST", manifest, false);
    for (const auto& [n, b] : entries) add(n, b, symlink);
    // Closing writes what is still buffered and the end of the archive, so the file is complete
    // before its path is returned.
    archive_write_close(a);
    archive_write_free(a);
    return path.string();
}

// One manifest line: digest, size in bytes and name. For the body "x" the size is 1. Since it is
// computed from the given body, a test makes a mismatch by giving the archive another one.
std::string fileLine(const std::string& name, const std::string& body) {
    return "file " + Sha256Hex(reinterpret_cast<const uint8_t*>(body.data()), body.size()) + " " +
           std::to_string(body.size()) + " " + name + "\n";
}

TEST(BackupArchive, EntriesThatAreNoPlainDataFilesAreRefused) {
    test::TempDir tmp;
    const std::string data = tmp / "data";
    fs::create_directories(data);
    // A valid manifest start, so a refusal comes from the file lines or entries and not from the
    // header.
    const std::string head = "TALLUX-BACKUP 1\ncreated 2026-12-22 05:00:00\nkind manual\ndatadir /x\n";
    struct Case {
        const char* what;
        std::string manifest;
        std::vector<std::pair<std::string, std::string>> entries;
        bool symlink;
    };
    // Each case has one thing wrong and is otherwise consistent. For the wrong checksum, "x" is
    // listed and "y" stored: both are one byte long, so the size agrees and only the digest can
    // tell.
    const Case cases[] = {
        {"a path out of the directory", head + fileLine("../evil.Dat", "x"), {{"../evil.Dat", "x"}}, false},
        {"an entry the manifest does not list", head + fileLine("Medl01.Dat", "x"), {{"Medl01.Dat", "x"}, {"Medl07.Dat", "y"}}, false},
        {"a file the manifest lists but the archive lacks", head + fileLine("Medl01.Dat", "x") + fileLine("Medl07.Dat", "y"), {{"Medl01.Dat", "x"}}, false},
        {"a symbolic link", head + fileLine("Medl01.Dat", ""), {{"Medl01.Dat", ""}}, true},
        {"a file that is no data file", head + fileLine("evil.sh", "x"), {{"evil.sh", "x"}}, false},
        {"a wrong checksum", head + fileLine("Medl01.Dat", "x"), {{"Medl01.Dat", "y"}}, false},
    };
    for (const auto& c : cases) {
        const std::string path = handMade(tmp.path() / "hand.tar.gz", c.manifest, c.entries, c.symlink);
        BackupResult r = RestoreBackup(path, data, "", at(22, 6));
        EXPECT_FALSE(r.ok) << c.what;
        // The directory was created empty, so even a single file unpacked too early would be seen.
        EXPECT_TRUE(fs::is_empty(data)) << c.what;
        // "../evil.Dat" taken relative to the data directory would land here, beside it.
        EXPECT_FALSE(fs::exists(tmp.path() / "evil.Dat")) << c.what;
    }
}

// An archive whose manifest agrees with its entries, but an entry is not of
// the kind its name says: refused before anything is replaced, with what it is.
TEST_F(FullClub, ARestoredFileOfTheWrongKindIsRefusedBeforeAnythingIsReplaced) {
    const auto before = contents(data);
    auto file = [&](const char* n) { return readAll(fs::path(data) / n); };
    const std::string head = "TALLUX-BACKUP 1\ncreated 2026-12-22 05:00:00\nkind manual\ndatadir /x\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* said;
    };
    // Real files from the fixture serve as raw material, so a wrong file is still a valid one of
    // another kind and not mere noise.
    const std::string medlIx = file("Medl01.Ix"), medl = file("Medl01.Dat"), anm = file("Anm0202.Dat");
    const Case cases[] = {
        {"an entry file's bytes as Medl01.Dat", {{"MedlReda.Dat", file("MedlReda.Dat")}, {"Medl01.Dat", anm}, {"Medl01.Ix", medlIx}}, "medlemsfil"},
        {"a settings file of 100 bytes", {{"MedlReda.Dat", file("MedlReda.Dat")}, {"RUZU.VOZ", std::string(100, 'x')}}, "42757"},
        {"a member file cut in half", {{"Medl01.Dat", medl.substr(0, medl.size() / 2)}, {"Medl01.Ix", medlIx}}, "inte hel"},
        {"a member file's bytes as its index", {{"Medl01.Dat", medl}, {"Medl01.Ix", medl}}, "inget index"},
        {"a member file without its index", {{"Medl01.Dat", medl}}, "saknar sitt index"},
        {"text as the club database", {{"MedlReda.Dat", "hej"}}, "huvud"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string manifest = head;
        // The digest is taken from the unsuitable bytes themselves. Size and checksum thus agree,
        // and only a look at the content can refuse the file.
        for (const auto& [n, b] : c.entries) manifest += fileLine(n, b);
        const std::string path = handMade(tmp.path() / "kind.tar.gz", manifest, c.entries);
        BackupResult r = RestoreBackup(path, data, data + "/RUZU.VOZ", at(22, 6));
        EXPECT_FALSE(r.ok);
        // Each case has its own fragment, so a refusal for some other reason does not pass as the
        // right one.
        EXPECT_NE(r.message.find(c.said), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("Inga filer har ändrats"), std::string::npos) << r.message;
        EXPECT_EQ(contents(data), before);
    }
}

// The journals are built with an explicit length of 8 because they contain zero bytes; a string
// made from the literal alone would stop after "TJNL". A cleared magic is what separates an idle
// journal from a pending one, not whether the file exists.
TEST_F(FullClub, APendingJournalOrAFileInUseStopsBackupAndRestore) {
    BackupResult b = WriteBackup(data, "", folder, at(22, 5));
    ASSERT_TRUE(b.ok);
    // A journal that still holds a change ("TJNL" magic).
    writeAll(fs::path(data) / "Medl01.Jnl", std::string("TJNL\0\0\0\0", 8));
    EXPECT_EQ(PendingJournal(data), "Medl01.Jnl");
    BackupResult w = WriteBackup(data, "", folder, at(22, 6));
    EXPECT_FALSE(w.ok);
    // The message names the journal, so the user can tell which file stands in the way.
    EXPECT_NE(w.message.find("Medl01.Jnl"), std::string::npos);
    EXPECT_FALSE(RestoreBackup(b.path, data, "", at(22, 6)).ok);
    // An idle journal (magic cleared) is no obstacle.
    writeAll(fs::path(data) / "Medl01.Jnl", std::string(8, '\0'));
    EXPECT_EQ(PendingJournal(data), "");
    EXPECT_TRUE(WriteBackup(data, "", folder, at(22, 7)).ok);
}

TEST_F(FullClub, AnInterruptedRestoreIsFinishedAtTheNextOpen) {
    BackupResult b = WriteBackup(data, "", folder, at(22, 5));
    ASSERT_TRUE(b.ok);
    const auto original = contents(data);
    writeAll(fs::path(data) / "Medl07.Dat", "newer");
    // The state a restore killed half-way through its switch leaves: the
    // work directory with the checked files and the plan, one old file moved
    // aside already, one restored file moved in already.
    const fs::path work = fs::path(data) / kRestoreWorkDir;
    ASSERT_TRUE(fs::create_directories(work));
    // The plan names the aside directory, then gives the steps: "out" moves a file from the data
    // directory to the aside directory, "in" moves its replacement from the work directory.
    // Medl07.Dat has no "in" line since the backup did not contain it.
    std::string plan = "aside ersatt-x\nout Medl07.Dat\n";
    for (const auto& [name, bytes] : original) {
        plan += "out " + name + "\nin " + name + "\n";
        fs::copy_file(fs::path(data) / name, work / name);
    }
    writeAll(work / "PLAN", plan);
    fs::create_directories(fs::path(data) / "ersatt-x");
    fs::rename(fs::path(data) / "Medl07.Dat", fs::path(data) / "ersatt-x" / "Medl07.Dat");
    // The map is sorted, so this is the first name in the plan, as it would be for a restore that
    // works from the top.
    const std::string first = original.begin()->first;
    fs::rename(fs::path(data) / first, fs::path(data) / "ersatt-x" / first);
    // Both steps for this file are now done and its work copy is gone. Finishing must therefore
    // accept steps already carried out, and must not move the restored file aside again.
    fs::rename(work / first, fs::path(data) / first);

    std::string msg;
    EXPECT_TRUE(FinishInterruptedRestore(data, &msg));
    EXPECT_NE(msg.find("ersatt-x"), std::string::npos);
    auto now = contents(data);
    for (const auto& [name, bytes] : original) EXPECT_EQ(now[name], bytes) << name;
    // The newer file was moved before the interruption and must survive the completion with its
    // content intact.
    EXPECT_EQ(now["ersatt-x/Medl07.Dat"], digest("newer"));
    EXPECT_FALSE(fs::exists(work));

    // Unpacking that was cut off before the plan: nothing was replaced.
    fs::create_directories(work);
    writeAll(work / "Medl01.Dat", "half");
    EXPECT_TRUE(FinishInterruptedRestore(data, &msg));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(digest(readAll(fs::path(data) / "Medl01.Dat")), original.at("Medl01.Dat"));
}

TEST_F(FullClub, AutomaticBackupsKeepTheNewestOfTheirDirectoryAndSkipWhenNothingChanged) {
    BackupResult manual = WriteBackup(data, "", folder, at(1, 1));
    ASSERT_TRUE(manual.ok);
    // Another data directory's automatic archive in the same folder.
    const std::string other = tmp / "other";
    fs::create_directories(other);
    fs::copy_file(fs::path(data) / "MedlReda.Dat", fs::path(other) / "MedlReda.Dat");
    // The last two arguments mark the archive as automatic and give the reason. It shares the
    // folder but records another data directory, so pruning for this one must not count or delete
    // it.
    ASSERT_TRUE(WriteBackup(other, "", folder, at(1, 2), true, "import").ok);

    // The folder holds a manual archive of the same data and an automatic one of another
    // directory; neither counts as this directory's newest automatic backup.
    EXPECT_FALSE(SameAsNewestAutomatic(folder, data, ""));
    // Days 2 to 13 give twelve archives. Pruning to ten after each one removes days 2 and 3, so
    // day 4 is the oldest left.
    for (int i = 0; i < 12; ++i) {
        BackupResult r = WriteBackup(data, "", folder, at(2 + i, 3), true, "import");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(fs::path(r.path).filename(), "tallux-202612" + std::string(i + 2 < 10 ? "0" : "") +
                                                   std::to_string(2 + i) + "-030000-auto.tar.gz");
        PruneAutomaticBackups(folder, data, 10);
    }
    int mine = 0, others = 0, manuals = 0;
    // Sorts after any time that begins with 2, so the first archive found replaces it. The times
    // have fixed width, which makes text order the same as time order.
    std::string oldest = "9";
    for (const auto& a : ListArchives(folder)) {
        if (!a.automatic) ++manuals;
        else if (a.dataDirectory == data) ++mine, oldest = std::min(oldest, a.created);
        else ++others;
    }
    EXPECT_EQ(mine, 10);
    EXPECT_EQ(oldest, "2026-12-04 03:00:00");
    EXPECT_EQ(others, 1);
    EXPECT_EQ(manuals, 1);
    // The comparison is about the files, not the time of the backup: the last archive matches
    // until a data file is added.
    EXPECT_TRUE(SameAsNewestAutomatic(folder, data, ""));
    writeAll(fs::path(data) / "Medl07.Dat", "changed");
    EXPECT_FALSE(SameAsNewestAutomatic(folder, data, ""));
}

TEST_F(FullClub, TwoArchivesInOneSecondGetTheirOwnNames) {
    BackupResult a = WriteBackup(data, "", folder, at(22, 5));
    BackupResult b = WriteBackup(data, "", folder, at(22, 5));
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_NE(a.path, b.path);
    // The name is built to the second, so a second archive with the same time gets "-2" instead of
    // overwriting the first.
    EXPECT_EQ(fs::path(b.path).filename(), "tallux-20261222-050000-2.tar.gz");
    EXPECT_EQ(ListArchives(folder).front().path, b.path);  // the later one first
    // No half-written archive is ever left under a name of its own.
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().extension(), ".gz");
}

// The archives gather every member's personnummer, address and phone: a
// folder made for them is 0700 and each archive 0600, whatever the umask; a
// folder that was there keeps its mode, and the data files follow the umask.
TEST_F(FullClub, BackupsAreTheOwnersAloneWhateverTheUmask) {
    auto mode = [](const std::string& p) {
        struct stat st{};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Keeps the permission and special bits and drops the file type, so the value compares
        // directly with 0700 or 0600.
        return st.st_mode & 07777;
    };
    // 0 would leave everything open if the modes depended on the umask, 022 is a common setting,
    // and 077 already closes files to others.
    for (mode_t mask : {mode_t(022), mode_t(0), mode_t(077)}) {
        const std::string made = tmp / ("made-" + std::to_string(mask) + "/backups");
        // The umask belongs to the whole process. It is put back right after the two backups and
        // before the first ASSERT, which could leave the test early.
        const mode_t old = ::umask(mask);
        BackupResult b = WriteBackup(data, data + "/RUZU.VOZ", made, at(22, 5));
        BackupResult a = WriteBackup(data, "", made, at(22, 6), true, "import");
        ::umask(old);
        ASSERT_TRUE(b.ok && a.ok) << b.message << a.message;
        EXPECT_EQ(mode(made), 0700u) << mask;
        EXPECT_EQ(mode(b.path), 0600u) << mask;
        EXPECT_EQ(mode(a.path), 0600u) << mask;
    }
    const std::string shared = tmp / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0755);
    BackupResult b = WriteBackup(data, "", shared, at(22, 7));
    ASSERT_TRUE(b.ok) << b.message;
    // Only a folder that the backup creates gets 0700; one the user already had may be shared for
    // a reason and is not altered. The archive in it is still 0600.
    EXPECT_EQ(mode(shared), 0755u);
    EXPECT_EQ(mode(b.path), 0600u);
    // The umask can be read only by setting it, so it is set and put back at once. The expected
    // mode follows from it: 022 gives 0644.
    const mode_t old = ::umask(022);
    ::umask(old);
    EXPECT_EQ(mode(data + "/MedlReda.Dat"), 0666u & ~old);
}

TEST(BackupArchive, DataFileNames) {
    // Letter case does not matter, and both .Dat and .Ix count as data.
    for (const char* n : {"MedlReda.Dat", "medlreda.dat", "Medl01.Dat", "Medl08.Ix", "Anm1001.Dat", "Lag0302.Dat",
                          "giroP.Dat", "giroB.Ix"})
        EXPECT_TRUE(IsDataFileName(n)) << n;
    // Near misses of the accepted names: three digits where Anm needs four, letters for the club
    // number, a wrong giro letter, a missing extension. The settings file is refused here as well,
    // since it is no data file.
    for (const char* n : {"RUZU.VOZ", "filetmp.Dat", "Medl01.Jnl", "Medl01.Dia", "MedlXY.Dat", "Anm101.Dat",
                          "giroQ.Dat", "notes.txt", "Medl01"})
        EXPECT_FALSE(IsDataFileName(n)) << n;
}

TEST(BackupArchive, TheBackupSettingsLiveInReservedBytes) {
    SettingsBlock b;
    EXPECT_EQ(b.backupFolder(), "");
    EXPECT_EQ(b.keptBackups(), 0);
    // Longer in bytes than in characters, as ä takes two bytes in UTF-8. Getting the same text
    // back shows that nothing was cut.
    const std::string folder = "/home/sekreterare/Säkerhetskopior/" + std::string(200, 'x');
    ASSERT_TRUE(b.setBackupFolder(folder));
    b.setKeptBackups(25);
    EXPECT_EQ(b.backupFolder(), folder);
    EXPECT_EQ(b.keptBackups(), 25);
    // Too long for its place. It is refused outright, not shortened, and the byte count below
    // shows that the earlier folder is still there.
    EXPECT_FALSE(b.setBackupFolder(std::string(314, 'y')));
    // Nothing outside the two places changed: the documents and program
    // names around them, and the label names after them, stay empty.
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(b.dokument(i), "");
    for (int s = 0; s < 8; ++s) EXPECT_EQ(b.programNamn(s), "");
    EXPECT_EQ(b.utskriftNamn(10), "");
    std::size_t used = 0;
    // The folder name has no zero bytes and the number 25 fills one byte, so the nonzero bytes
    // must be the name's length plus one. A stray write elsewhere would raise the count.
    for (std::size_t i = 0; i < SettingsBlock::kSize; ++i) used += b.bytes()[i] != 0;
    EXPECT_EQ(used, folder.size() + 1);
}

}  // namespace

namespace {

TEST_F(FullClub, TheCommandLineBacksUpListsAndRestoresOnlyWithYesOverData) {
    const std::string out = tmp / "kopia.tar.gz";
    std::string text;
    ASSERT_EQ(cli("backup --data " + data + " --out " + out, &text), 0) << text;
    EXPECT_NE(text.find(out), std::string::npos);
    // Lists the directory that holds the file given to --out, so an archive with a name of the
    // user's choice is found by its content, with its club.
    ASSERT_EQ(cli("backups --data " + data + " --folder " + tmp.str(), &text), 0);
    EXPECT_NE(text.find("kopia.tar.gz"), std::string::npos) << text;
    EXPECT_NE(text.find("1 Kvistra"), std::string::npos) << text;

    const auto before = contents(data);
    writeAll(fs::path(data) / "Medl07.Dat", "later");
    // Without --yes a directory that holds data is left alone: the program names the option, exits
    // with 1 and the later file is still there.
    EXPECT_EQ(cli("restore --data " + data + " " + out, &text), 1);
    EXPECT_NE(text.find("--yes"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(fs::path(data) / "Medl07.Dat"));
    ASSERT_EQ(cli("restore --data " + data + " " + out + " --yes", &text), 0) << text;
    EXPECT_FALSE(fs::exists(fs::path(data) / "Medl07.Dat"));
    auto now = contents(data);
    // Compares files directly in the data directory; names with a slash belong to subdirectories,
    // where a restore puts replaced files.
    for (const auto& [name, d] : before)
        if (name.find('/') == std::string::npos) {
            EXPECT_EQ(now[name], d) << name;
        }
}

}  // namespace

#include "store/isam.h"

namespace {

TEST_F(FullClub, FilesAnotherProgramHasOpenAreNeitherBackedUpNorReplaced) {
    BackupResult b = WriteBackup(data, "", folder, at(22, 5));
    ASSERT_TRUE(b.ok) << b.message;
    // This store lives in the same process as the backup calls. The check must therefore notice a
    // file that its own process holds open, which plain per-process fcntl locks would not show.
    Store other;  // another program with the member file open
    other.InitIsam(0, 200);
    BlockHandle h = other.OpenFileBlock(data + "/Medl01");
    // If the open failed there would be nothing in use, and the refusals below would prove
    // nothing.
    ASSERT_TRUE(other.StoreOK());
    const auto before = contents(data);
    BackupResult w = WriteBackup(data, "", folder, at(22, 6));
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.message.find("Medl01.Dat"), std::string::npos) << w.message;
    BackupResult r = RestoreBackup(b.path, data, "", at(22, 6));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("används av ett annat program"), std::string::npos) << r.message;
    EXPECT_EQ(contents(data), before);
    other.CloseFileBlock(h);
    // The same archive is accepted once the file is closed, so the open file was the reason for
    // the refusal.
    EXPECT_TRUE(RestoreBackup(b.path, data, "", at(22, 7)).ok);
}

}  // namespace

namespace {

// tallux-cli keeps the desktop's automatic backups: after an import and after
// a restore, in the backup folder, skipped when nothing changed; and its
// backup takes the settings file in use, wherever it lies.
TEST_F(FullClub, TheCommandLineKeepsTheDesktopsAutomaticBackups) {
    const std::string xdg = tmp / "xdg";
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer. The commands run below inherit the changed
    // variable, which leads them to a backup folder inside the temporary directory.
    const std::string kept = old ? old : "";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const std::string folder = xdg + "/tallux/backups";
    const std::string corpus = std::string(TALLUX_TEST_DATA) + "/import-corpus/";
    const std::string manual = tmp / "manuell.tar.gz";
    fs::remove(fs::path(data) / "RUZU.VOZ");  // the fixture's is no settings of this program's
    std::string text;
    // A backup asked for with --out goes to that path and is not an automatic one, which is why
    // the import below leaves exactly one archive in the folder.
    ASSERT_EQ(cli("backup --data " + data + " --out " + manual, &text), 0) << text;

    ASSERT_EQ(cli("import --data " + data + " --club 1 " + corpus + "competitions.txt", &text), 0) << text;
    auto list = ListArchives(folder);
    ASSERT_EQ(list.size(), 1u) << text;
    EXPECT_TRUE(list[0].automatic);
    EXPECT_EQ(list[0].reason, "import");
    EXPECT_EQ(list[0].dataDirectory, data);
    EXPECT_NE(text.find("Automatisk säkerhetskopia: " + list[0].fileName), std::string::npos) << text;
    struct stat st{};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // An import that changes nothing keeps no second copy of the same files.
    ASSERT_EQ(cli("import --data " + data + " " + corpus + "empty.txt", &text), 1) << text;
    // The exit code 1 belongs to the empty import; what matters here is that the number of
    // archives is unchanged.
    EXPECT_EQ(ListArchives(folder).size(), 1u);

    ASSERT_EQ(cli("restore --data " + data + " " + manual + " --yes", &text), 0) << text;
    list = ListArchives(folder);
    ASSERT_EQ(list.size(), 2u) << text;
    // The newest archive comes first, so index 0 is the one made after the restore, with its own
    // reason.
    EXPECT_EQ(list[0].reason, "återställning");

    // Later tests in this process get the variable as it was found, unset if it was unset.
    if (old) ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FullClub, TheCommandLineBackupTakesTheSettingsFileInUseWhereverItLies) {
    // The program beside its own settings file; the data directory has none.
    const std::string bin = tmp / "bin";
    fs::create_directories(bin);
    // The copy is what makes the test work: the program looks for settings beside its own
    // executable, so it needs a directory where the test can put some.
    fs::copy_file(TALLUX_CLI_PATH, bin + "/tallux-cli");
    fs::remove(fs::path(data) / "RUZU.VOZ");
    const std::string settings(kSettingsFileSize, '\x02');
    writeAll(fs::path(bin) / "RUZU.VOZ", settings);
    const std::string out = tmp / "med-installningar.tar.gz";
    // Built by hand because the cli helper runs the program from its fixed path, not this copy.
    const std::string cmd = bin + "/tallux-cli backup --data " + data + " --out " + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const ArchiveInfo info = ReadArchiveInfo(out);
    ASSERT_TRUE(info.readable) << info.problem;
    bool found = false;
    // The entry is searched for by name and its digest compared with the file beside the program.
    // If there is no such entry, found stays false and the test fails.
    for (const auto& f : info.files)
        if (f.name == kSettingsEntryName) found = f.sha256 == digest(settings);
    EXPECT_TRUE(found);
}

}  // namespace
