#include "framework/workbook/safety/LeftoverRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workbook::leftover {

namespace {

// The leftover is the old content, then its record, then a seal: a mark, the record's length and its checksum.
// One cut short by a crash while it was written (the file itself untouched yet) has none and is nothing to put back.
constexpr char kMark[8] = {'~', 'w', 'b', 'o', 'l', 'd', '0', '2'};
constexpr std::size_t kSealSize = sizeof kMark + 2 * sizeof(std::uint64_t);

// A rewrite writes the new content over the old from the start and then cuts it to the new length; a kill or a
// crash leaves the file ending at a block or where either content ends, each block as it was or as it was written
// (the last of the new followed by the old that was there). An empty file is a new one that a lock made.
Found CompareBlocks(std::string_view now, std::string_view old, const Record& record)
{
    const std::size_t size = now.size();
    if (size == 0 || size > std::max<std::uint64_t>(old.size(), record.newSize) ||
        (size % kBlock != 0 && size != old.size() && size != record.newSize)) {
        return Found::Another;
    }
    bool allOld = size == old.size();
    bool allNew = size == record.newSize;
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::string_view block = now.substr(at, kBlock);
        const std::uint64_t expected = at / kBlock < record.newBlocks.size() ? record.newBlocks[at / kBlock] : 0;
        const std::size_t written = record.newSize > at ? std::min<std::uint64_t>(kBlock, record.newSize - at) : 0;
        const auto oldFrom = [&](std::size_t from) {
            return at + block.size() <= old.size() && block.substr(from) == old.substr(at + from, block.size() - from);
        };
        const bool isOld = oldFrom(0);
        const bool isNew = written == block.size() && Checksum(block) == expected;
        if (!isOld && !isNew &&
            !(written > 0 && written < block.size() && Checksum(block.substr(0, written)) == expected && oldFrom(written))) {
            return Found::Another;
        }
        allOld = allOld && isOld;
        allNew = allNew && isNew;
    }
    return allNew ? Found::New : allOld ? Found::Old : Found::Cut;
}

}  // namespace

std::uint64_t Checksum(std::string_view bytes)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ bytes.size();
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    };
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        mix(word);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
    mix(rest);
    return hash;
}

Identity IdentityOf(int fd)
{
    Identity identity;
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) == 0) {
        identity.inode = info.stx_ino;
        identity.hasBirth = (info.stx_mask & STATX_BTIME) != 0;
        if (identity.hasBirth) {
            identity.birthSeconds = info.stx_btime.tv_sec;
            identity.birthNanoseconds = info.stx_btime.tv_nsec;
        }
    }
    long generation = 0;  // some file systems hand over an int only
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0) {
        identity.hasGeneration = true;
        identity.generation = static_cast<std::uint64_t>(generation);
    }
    return identity;
}

bool SameFile(const Identity& recorded, const Identity& now, bool byName)
{
    return (recorded.inode == now.inode || byName) &&
           (!recorded.hasBirth || !now.hasBirth ||
            (recorded.birthSeconds == now.birthSeconds && recorded.birthNanoseconds == now.birthNanoseconds)) &&
           (!recorded.hasGeneration || !now.hasGeneration || recorded.generation == now.generation);
}

std::string Encoded(const Record& record)
{
    std::vector<std::uint64_t> values = {record.file.inode,
                                         (record.file.hasBirth ? 1u : 0u) | (record.file.hasGeneration ? 2u : 0u),
                                         static_cast<std::uint64_t>(record.file.birthSeconds),
                                         record.file.birthNanoseconds,
                                         record.file.generation,
                                         record.oldSize,
                                         record.oldChecksum,
                                         record.newSize,
                                         record.newBlocks.size()};
    values.insert(values.end(), record.newBlocks.begin(), record.newBlocks.end());
    std::string bytes;
    bytes.reserve(values.size() * 8);
    for (const std::uint64_t value : values) {
        for (int byte = 0; byte < 8; ++byte) bytes += static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
    return bytes;
}

std::uint64_t ValueAt(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int byte = 7; byte >= 0; --byte) value = (value << 8) | static_cast<unsigned char>(bytes[at + byte]);
    return value;
}

std::string Seal(std::string_view record)
{
    std::string seal(kMark, sizeof kMark);
    for (const std::uint64_t value : {static_cast<std::uint64_t>(record.size()), Checksum(record)}) {
        for (int byte = 0; byte < 8; ++byte) seal += static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
    return seal;
}

int ReadAt(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes)
{
    bytes.assign(length, '\0');
    for (std::uint64_t done = 0; done < length;) {
        const ssize_t got = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno != EINTR) return errno;
        if (got == 0) return EIO;
        if (got > 0) done += static_cast<std::uint64_t>(got);
    }
    return 0;
}

std::optional<Record> Sealed(int fd, std::uint64_t size, int& error)
{
    std::string seal;
    if (size < kSealSize || (error = ReadAt(fd, size - kSealSize, kSealSize, seal)) != 0 ||
        std::memcmp(seal.data(), kMark, sizeof kMark) != 0) {
        return std::nullopt;
    }
    const std::uint64_t sealAt = size - kSealSize;
    const std::uint64_t length = ValueAt(seal, sizeof kMark);
    if (length > sealAt || length < 9 * 8 || length % 8 != 0) return std::nullopt;
    std::string encoded;
    if ((error = ReadAt(fd, sealAt - length, length, encoded)) != 0) return std::nullopt;
    if (ValueAt(seal, sizeof kMark + 8) != Checksum(encoded)) return std::nullopt;
    Record record;
    const auto value = [&](std::size_t index) { return ValueAt(encoded, index * 8); };
    record.file = {value(0), (value(1) & 1) != 0, static_cast<std::int64_t>(value(2)), value(3), (value(1) & 2) != 0,
                   value(4)};
    record.oldSize = value(5);
    record.oldChecksum = value(6);
    record.newSize = value(7);
    if (record.oldSize != sealAt - length || value(8) != length / 8 - 9 ||
        value(8) != (record.newSize + kBlock - 1) / kBlock) {
        return std::nullopt;
    }
    for (std::size_t index = 9; index < length / 8; ++index) record.newBlocks.push_back(value(index));
    return record;
}

Found Compare(std::string_view now, std::string_view old, const Record& record)
{
    const Found found = CompareBlocks(now, old, record);
    if (found == Found::Another && !old.empty() && now.size() > old.size() && now.substr(0, old.size()) == old) {
        return Found::Cut;
    }
    return found;
}

}  // namespace workbook::leftover
