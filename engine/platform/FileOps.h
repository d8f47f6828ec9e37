#pragma once
// The system calls that a durable file replace is made of, behind one seam.
//
// Every atomic write (the settings store, saved pictures, writeDataToFile) runs its steps through
// fileOps(): open the temporary file, write it, sync it, close it, rename it over the old file, then
// open and sync the folder so the rename itself lasts. The program always uses the system's calls; a
// test sets its own operations to record the order of the steps or to stop the process between any
// two of them (each override may call the base to do the real work).
#include <sys/types.h>

#include <cstddef>

namespace engine {

class FileOps {
public:
    virtual ~FileOps() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int link(const char* from, const char* to);
};

// The operations in use: the system's unless a test set others.
FileOps& fileOps();
// Sets the operations (nullptr: the system's again). The caller keeps ownership and keeps them alive
// while they are set. Not thread-safe: set them before the writes they are meant for.
void setFileOps(FileOps* ops);

}  // namespace engine
