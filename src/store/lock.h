// The network dialogue file NAME.Dia: open-file-description locks that let
// several programs, on one machine or several sharing the data directory,
// use one block without corrupting it.
//   byte 0   held shared by every program that has the block open
//   byte 1   shared while reading, exclusive while changing
//   byte 2   used to probe at open that locks work on this file system
//   64+s     held exclusively by the program in user slot s (s < 64)
// Contents: bytes 16..23 a change counter, raised by every change, so that
// the other programs know when to read their cached state again; byte 32 is
// set once a program was found to have ended without closing the block;
// bytes 256+s mark user slot s taken. A slot marked taken whose lock is free
// belonged to a program that died: the block is then left for the rebuild.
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
    // access lock is then held until remove() or close()); crashed when a
    // program that had it open ended without closing it.
    IoError beginLeave(bool& last, bool& crashed);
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
    bool sweepDeadUsers();  // under the exclusive access lock
    int fd_ = -1;
    int slot_ = -1;
    std::string path_;
};

}  // namespace tallux::store
