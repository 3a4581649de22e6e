#include "framework/workbook/safety/PathParts.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace workbook {

void SyncFolder(const PathParts& place)
{
    const std::string folder = place.folder.empty() ? "." : place.folder;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

PathParts PartsOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string NameBeside(const std::string& path, int n)
{
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = path.size();
    const std::string mark = " (" + std::to_string(n) + ")";
    std::string stem = path.substr(nameStart, dot - nameStart);
    const std::string extension = path.substr(dot);
    if (stem.size() + mark.size() + extension.size() > NAME_MAX) {
        std::size_t keep = NAME_MAX > mark.size() + extension.size() ? NAME_MAX - mark.size() - extension.size() : 0;
        keep = std::min(keep, stem.size());
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
        stem.resize(keep);
    }
    return path.substr(0, nameStart) + stem + mark + extension;
}

}  // namespace workbook
