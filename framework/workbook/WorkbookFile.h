// The files around a workbook: reading an existing one, setting a damaged one aside, and the names beside one
// that must be kept as it is.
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

struct ExistingFile {
    enum class State { Absent, Read, Unreadable };
    State state = State::Absent;
    std::string bytes;   // when Read
    std::string reason;  // when Unreadable
    FileStamp stamp;     // when Read: of the version read
};

// Reads the whole file at the UTF-8 path, as it is between saves: a save that rewrites it and a file server's lease
// being given back are waited for as FileLock waits, and what a rewrite that died left beside it is put back first
// (read instead, where the user may not write the file). A file that changes during the read is read again, so the
// stamp is that of the bytes read. Absent when nothing is there or the file is empty (a save about to write it);
// anything that is there but cannot be read whole (no permission, a folder, a device, a read error, a holder that
// makes no progress, a file that keeps changing) is Unreadable.
ExistingFile ReadExisting(const std::string& path);

class FileLock;

// What became of a damaged file that was to be set aside.
struct Aside {
    std::string name;      // where it went; empty when it stays where it is
    std::string reason;    // why it stays, when it does
    bool changed = false;  // the name no longer leads to the version read: nothing was moved, read it again
};

// Moves the damaged file at path (a file, not a link) to "<path>.damaged", or ".damaged.2" up to ".damaged.999",
// never over an existing file; only while lock holds it and it is still the version read: a good file that
// another copy saved there meanwhile is never taken for the damaged one.
Aside SetAside(const std::string& path, const FileStamp& read, const FileLock& lock);

// A path's folder, with its trailing slash (empty for the current folder), and its last part.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts PartsOf(const std::string& path);

// Flushes the folder's entries (a new or renamed file in it) to the disk.
void SyncFolder(const PathParts& place);

// "stats.xls" with n = 2 is "stats (2).xls", in the same folder; a long name is shortened (between characters)
// so that the new one is still a legal name.
std::string NameBeside(const std::string& path, int n);

}  // namespace workbook
