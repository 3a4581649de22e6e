// The leftover's record of what a rewrite was for (the file's identity, the old content's length and checksum, the
// new content's blocks), sealed at its end, and how a file now stands to that rewrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workbook::leftover {

// A quick checksum: it tells contents apart, it is no secret.
std::uint64_t Checksum(std::string_view bytes);

// What tells the file from any other that has its number now or later: the file system numbers a new file with a
// freed inode at once, but gives it another birth time and generation where it keeps them. The device number is
// left out: it changes with every mount of a file server's or a removable disk's files, and the leftover is always
// met on the file's own file system.
struct Identity {
    std::uint64_t inode = 0;
    bool hasBirth = false;
    std::int64_t birthSeconds = 0;
    std::uint64_t birthNanoseconds = 0;
    bool hasGeneration = false;
    std::uint64_t generation = 0;
};

Identity IdentityOf(int fd);
// byName: the leftover was found by the file's folder and name, which last where inode numbers do not (FAT and exFAT
// sticks, some network and FUSE file systems make them up anew at a mount); the content then decides.
bool SameFile(const Identity& recorded, const Identity& now, bool byName);

// The new content is recorded by the checksums of its blocks of a disk sector: a kill or a crash leaves each of the
// file's blocks as the rewrite found it or as it wrote it.
constexpr std::size_t kBlock = 512;

struct Record {
    Identity file;
    std::uint64_t oldSize = 0, oldChecksum = 0;
    std::uint64_t newSize = 0;
    std::vector<std::uint64_t> newBlocks;
};

std::string Encoded(const Record& record);
// The seal that follows an encoded record.
std::string Seal(std::string_view record);

// Reads length bytes at offset; 0 or the error (EIO where the file ends before).
int ReadAt(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes);
// The record of the leftover open as fd, size bytes long, read from its end: the seal, then the record it declares,
// each checked before more is read; nothing for an empty, unsealed or inconsistent one, however large.
std::optional<Record> Sealed(int fd, std::uint64_t size, int& error);

// How the file is to the rewrite that left the leftover.
enum class Found {
    Old,      // its old content: nothing was written yet
    New,      // the new content whole: the rewrite was done
    Cut,      // part of each: the old content goes back
    Another,  // anything else: another file, or the file changed since; the leftover has nothing to say to it
};

// How the file, now holding now, stands to the rewrite from old that the record describes; a put-back cut short
// between its write and its cut (the old content whole, followed by what the rewrite had written past it) is one more
// cut file.
Found Compare(std::string_view now, std::string_view old, const Record& record);

}  // namespace workbook::leftover
