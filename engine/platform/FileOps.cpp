/*
 * Forwards each operation straight to the system call of the same name, through a global pointer
 * that starts at a built-in instance and can be redirected.
 */
#include "engine/platform/FileOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace engine {
namespace {
FileOps g_system;
FileOps* g_ops = &g_system;
}  // namespace

// The leading `::` matters in these forwarders: without it the name would find the member itself
// and recurse.
int FileOps::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileOps::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::close(int fd) { return ::close(fd); }
int FileOps::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::unlink(const char* path) { return ::unlink(path); }
int FileOps::link(const char* from, const char* to) { return ::link(from, to); }

FileOps& fileOps() { return *g_ops; }
// Null maps back to the built-in instance, so fileOps() has an object to return.
void setFileOps(FileOps* ops) { g_ops = ops ? ops : &g_system; }

}  // namespace engine
