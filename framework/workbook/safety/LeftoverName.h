// Where a file's leftover lies: named after the file's name (which lasts where inode numbers do not), in the folder of
// one of the file's names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace workbook::leftover {

inline bool SameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "#" and the checksum of a name too long to stand in a leftover's name itself.
std::string SumOf(const std::string& name);
// The leftover's name for the file named name; number 0 is the usual one, another one made beside something else
// at the usual name.
std::string LeafOf(const std::string& name, std::uint64_t number);
// What stands for the file's name in a leftover's name ("." and the name, or the checksum) and the number, or
// nothing for a name no leftover has.
std::optional<std::pair<std::string, std::uint64_t>> PartsOfLeaf(const std::string& leaf);
// The usual leftover of the file at path.
std::string UsualName(const std::string& path);
// Whether the leftover at name is where a leftover of the file (described by file) may be: named as one of it, in
// the folder of one of its names.
bool NamedForFile(const std::string& name, const struct stat& file);

}  // namespace workbook::leftover
