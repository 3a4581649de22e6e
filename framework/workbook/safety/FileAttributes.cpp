#include "framework/workbook/safety/FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <grp.h>
#include <string>
#include <sys/xattr.h>
#include <utility>
#include <vector>

namespace workbook {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The names of a file's extended attributes (its ACL among them); none where the file system keeps none.
std::optional<std::vector<std::string>> AttributeNames(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
        names.emplace_back(list.c_str() + at);
        at += names.back().size() + 1;
    }
    return names;
}

// An ACL as the kernel hands it over: entries by tag and id, each with its read, write and execute bits.
using Acl = std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>;
constexpr std::uint32_t kNoId = static_cast<std::uint32_t>(ACL_UNDEFINED_ID);

std::uint32_t Little(const unsigned char* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// The ACL of the file, or the one that its mode stands for where it has none.
std::optional<Acl> AclOf(int fd, mode_t mode)
{
    std::string value(4096, '\0');
    const ssize_t got = ::fgetxattr(fd, kAccessAcl, value.data(), value.size());
    if (got < 0) {
        if (errno != ENODATA) return std::nullopt;
        return Acl{{{ACL_USER_OBJ, kNoId}, (mode >> 6) & 7},
                   {{ACL_GROUP_OBJ, kNoId}, (mode >> 3) & 7},
                   {{ACL_OTHER, kNoId}, mode & 7}};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t entry = sizeof(posix_acl_xattr_entry);
    const std::size_t header = sizeof(posix_acl_xattr_header);
    if (static_cast<std::size_t>(got) < header || Little(bytes, 4) != POSIX_ACL_XATTR_VERSION) return std::nullopt;
    Acl acl;
    for (std::size_t at = header; at + entry <= static_cast<std::size_t>(got); at += entry) {
        acl[{Little(bytes + at, 2), Little(bytes + at + 4, 4)}] = Little(bytes + at + 2, 2);
    }
    return acl;
}

// The groups an account belongs to, as the account database lists them; none for an account it does not know.
std::vector<gid_t> GroupsOf(uid_t account)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(account, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) return {entry.pw_gid};
    }
    groups.resize(static_cast<std::size_t>(count));
    return groups;
}

std::string Encoded(const Acl& acl)
{
    std::string value;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) value += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(POSIX_ACL_XATTR_VERSION, 4);
    for (const auto& [key, perm] : acl) {  // the kernel wants them by tag, then by id
        put(key.first, 2);
        put(perm, 2);
        put(key.second, 4);
    }
    return value;
}

}  // namespace

bool CopyAttributes(int from, int to)
{
    const auto names = AttributeNames(from);
    const auto own = AttributeNames(to);
    if (!names.has_value() || !own.has_value()) return false;
    // Past one that is refused (a security attribute only root may set): the ACL after it still counts.
    bool all = true;
    for (const std::string& name : *own) {
        if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(to, name.c_str()) != 0) {
            all = false;
        }
    }
    for (const std::string& name : *names) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        std::string value(static_cast<std::size_t>(std::max<ssize_t>(size, 0)), '\0');
        const ssize_t got = size < 0 ? -1 : ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) all = false;
    }
    return all;
}

bool GrantAsFile(int fd, int fileFd, const struct stat& file)
{
    struct stat own {};
    const std::optional<Acl> like = AclOf(fileFd, file.st_mode);
    if (::fstat(fd, &own) != 0 || !like.has_value()) return false;
    const auto entry = [&](std::uint32_t tag, std::uint32_t id = kNoId) {
        const auto found = like->find({tag, id});
        return found == like->end() ? 0u : found->second;
    };
    // Rights that the file's mask held back stay held back.
    const std::uint32_t mask = like->count({ACL_MASK, kNoId}) != 0 ? entry(ACL_MASK) : 7;
    Acl acl{{{ACL_USER_OBJ, kNoId}, 6}, {{ACL_OTHER, kNoId}, entry(ACL_OTHER) & 6}};
    acl[{ACL_GROUP_OBJ, kNoId}] = own.st_gid == file.st_gid ? entry(ACL_GROUP_OBJ) & mask & 6 : 0;
    for (const auto& [key, perm] : *like) {
        if (key.first == ACL_USER || key.first == ACL_GROUP) acl[key] = perm & mask & 6;
    }
    if (own.st_uid != file.st_uid) {
        auto& owner = acl[{ACL_USER, static_cast<std::uint32_t>(file.st_uid)}];
        owner |= entry(ACL_USER_OBJ) & 6;
    }
    if (own.st_gid != file.st_gid) {
        auto& group = acl[{ACL_GROUP, static_cast<std::uint32_t>(file.st_gid)}];
        group |= entry(ACL_GROUP_OBJ) & mask & 6;
    }
    std::uint32_t granted = 0;
    for (const auto& [key, perm] : acl) {
        if (key.first == ACL_USER || key.first == ACL_GROUP || key.first == ACL_GROUP_OBJ) granted |= perm;
    }
    acl[{ACL_MASK, kNoId}] = granted;
    const std::string value = Encoded(acl);
    return ::fsetxattr(fd, kAccessAcl, value.data(), value.size(), 0) == 0;
}

bool MayWrite(int fd, const struct stat& file, uid_t account)
{
    if (account == 0 || account == file.st_uid) return true;
    const std::optional<Acl> acl = AclOf(fd, file.st_mode);
    if (!acl.has_value()) return false;
    const auto entry = [&](std::uint32_t tag, std::uint32_t id) -> std::optional<std::uint32_t> {
        const auto found = acl->find({tag, id});
        return found == acl->end() ? std::nullopt : std::optional(found->second);
    };
    const std::uint32_t mask = entry(ACL_MASK, kNoId).value_or(7);
    if (const auto named = entry(ACL_USER, account)) return (*named & mask & 2) != 0;
    bool member = false;
    for (const gid_t group : GroupsOf(account)) {
        const auto granted =
            group == file.st_gid ? entry(ACL_GROUP_OBJ, kNoId) : entry(ACL_GROUP, static_cast<std::uint32_t>(group));
        if (!granted.has_value()) continue;
        if ((*granted & mask & 2) != 0) return true;
        member = true;
    }
    return !member && (entry(ACL_OTHER, kNoId).value_or(0) & 2) != 0;
}

}  // namespace workbook
