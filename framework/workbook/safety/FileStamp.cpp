#include "framework/workbook/safety/FileStamp.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace workbook {

namespace {

constexpr long long kSecond = 1000000000;

// Times that tell a file system keeping whole seconds only.
bool WholeSeconds(long long changed, long long modified) { return changed % kSecond == 0 && modified % kSecond == 0; }

}  // namespace

FileStamp StampFrom(const struct stat& info)
{
    const auto nanoseconds = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {info.st_dev, info.st_ino, static_cast<unsigned long long>(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return StampFrom(info);
}

std::optional<FileStamp> StampOf(int fd)
{
    // The clock the file system stamps with, read before the file's times: a change after this moment gets a later
    // time than the clock shows now.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    FileStamp stamp = StampFrom(info);
    stamp.settled = Settled(stamp.changed, stamp.modified, static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec);
    return stamp;
}

std::optional<FileStamp> SettledStampOf(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (true) {
        const std::optional<FileStamp> stamp = StampOf(fd);
        if (!stamp || stamp->settled || WholeSeconds(stamp->changed, stamp->modified) ||
            std::chrono::steady_clock::now() >= deadline) {
            return stamp;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Settled(long long changed, long long modified, long long before)
{
    const long long tick = WholeSeconds(changed, modified) ? 2 * kSecond : 1;
    return changed >= 0 && before >= 0 && changed / tick < before / tick;
}

}  // namespace workbook
