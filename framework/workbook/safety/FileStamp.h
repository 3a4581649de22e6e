// What tells one version of a file from another, and when that can be trusted.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace workbook {

// What tells one version of a file from another: a save replaces the file, and any write changes its times.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = -1, changed = -1;  // nanoseconds
    // Whether any later change is sure to change the stamp (see Settled); a stamp that is not is never trusted to
    // say that the file is as it was.
    bool settled = false;
    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
               changed == other.changed;
    }
};

// The stamp of the file at path, or nothing when it cannot be had.
std::optional<FileStamp> StampOf(const std::string& path);
// The stamp of an open file, settled or not as of this moment.
std::optional<FileStamp> StampOf(int fd);
FileStamp StampFrom(const struct stat& info);
// The stamp of a file just written, open as fd, once the clock has left the tick of its change (the lock held
// meanwhile keeps other copies from changing it within that tick): settled, so that this process need not read
// its own save again. Waits a clock tick at most; on a file system with whole seconds the stamp stays unsettled.
std::optional<FileStamp> SettledStampOf(int fd);

// Whether a file whose times were these (nanoseconds) when the file system's clock read before can change again
// without its change time changing too. Within the clock's tick of the change time a write of the same size with
// its modification time put back leaves both times as they were; the change time cannot be put back. Times on
// whole seconds tell a file system that keeps only those (ext3, ext4 with small inodes), whose tick is taken as
// two seconds (FAT's).
bool Settled(long long changed, long long modified, long long before);

}  // namespace workbook
