#include "framework/workbook/safety/LeftoverName.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

#include "framework/workbook/safety/LeftoverRecord.h"
#include "framework/workbook/safety/PathParts.h"

namespace workbook::leftover {

namespace {

// What a leftover's name is made of: the file's own name, which lasts where inode numbers do not, after a number
// for one made beside something else at the usual name; a long name by its checksum, so that it stays a legal one.
constexpr const char* kHead = ".~wb";
constexpr const char* kTail = ".old";
constexpr std::size_t kNameMax = 255;

}  // namespace

std::string SumOf(const std::string& name)
{
    char sum[24];
    std::snprintf(sum, sizeof sum, "#%016llx", static_cast<unsigned long long>(Checksum(name)));
    return sum;
}

std::string LeafOf(const std::string& name, std::uint64_t number)
{
    const std::string head = kHead + (number == 0 ? std::string() : std::to_string(number));
    std::string leaf = head + "." + name + kTail;
    return leaf.size() <= kNameMax ? leaf : head + SumOf(name) + kTail;
}

std::optional<std::pair<std::string, std::uint64_t>> PartsOfLeaf(const std::string& leaf)
{
    const std::size_t head = std::strlen(kHead);
    const std::size_t tail = std::strlen(kTail);
    if (leaf.size() <= head + tail || leaf.compare(0, head, kHead) != 0 ||
        leaf.compare(leaf.size() - tail, tail, kTail) != 0) {
        return std::nullopt;
    }
    const std::string middle = leaf.substr(head, leaf.size() - head - tail);
    const std::size_t digits = std::min(middle.find_first_not_of("0123456789"), middle.size());
    if (digits > 18 || digits + 1 >= middle.size() || (middle[digits] != '.' && middle[digits] != '#')) {
        return std::nullopt;
    }
    const std::uint64_t number = digits == 0 ? 0 : std::strtoull(middle.substr(0, digits).c_str(), nullptr, 10);
    return std::pair{middle.substr(digits), number};
}

std::string UsualName(const std::string& path)
{
    const PathParts place = PartsOf(path);
    return place.folder + LeafOf(place.name, 0);
}

// Whether leaf names a leftover of the file named name.
bool IsLeafOf(const std::string& leaf, const std::string& name)
{
    const auto parts = PartsOfLeaf(leaf);
    return parts.has_value() && LeafOf(name, parts->second) == leaf;
}

bool NamedForFile(const std::string& name, const struct stat& file)
{
    const PathParts place = PartsOf(name);
    const auto parts = PartsOfLeaf(place.name);
    if (!parts.has_value()) return false;
    const auto isFile = [&](const std::string& entry) {
        struct stat info {};
        return IsLeafOf(place.name, entry) && ::lstat((place.folder + entry).c_str(), &info) == 0 &&
               SameInode(info, file);
    };
    if (parts->first[0] == '.') return isFile(parts->first.substr(1));
    DIR* dir = ::opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (isFile(entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace workbook::leftover
