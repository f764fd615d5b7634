// The network dialogue file NAME.Dia: open-file-description locks that let
// several programs, on one machine or several sharing the data directory,
// use one block without corrupting it.
//   byte 0   held shared by every program that has the block open
//   byte 1   shared while reading, exclusive while changing
//   byte 2   used to probe at open that locks work on this file system
// Bytes 16..23 of the file hold a change counter, raised by every change, so
// that the other programs know when to read their cached state again.
#pragma once

#include <cstdint>
#include <string>

#include "blockfile.h"

namespace tallux::store {

class DiaFile {
public:
    DiaFile() = default;
    ~DiaFile();
    DiaFile(const DiaFile&) = delete;
    DiaFile& operator=(const DiaFile&) = delete;

    // Opens (creating) the file, proves that locks work and joins the users
    // of the block. Returns with the access lock held exclusively; alone is
    // set when no other program had the block open.
    IoError open(const std::string& path, bool& alone);
    // Leaves the block; last is set when no other program has it open (the
    // access lock is then held until remove() or close()).
    IoError beginLeave(bool& last);
    void removeFile();  // the last user deletes the dialogue file
    void close();

    IoError lockShared();
    IoError lockExclusive();
    void unlock();

    uint64_t counter();   // 0 when unreadable
    IoError bump();       // under the exclusive lock
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    IoError setLock(short type, off_t start, bool wait);
    int fd_ = -1;
    std::string path_;
};

}  // namespace tallux::store
