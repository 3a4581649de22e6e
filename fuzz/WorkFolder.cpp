#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "fuzz/FuzzTarget.h"

namespace fuzz {

namespace {

void RemoveWorkFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(WorkFolder(), ignored);
}

}  // namespace

const std::filesystem::path& WorkFolder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("im_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit(RemoveWorkFolder);
        return path;
    }();
    return folder;
}

std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const auto path = WorkFolder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzz
