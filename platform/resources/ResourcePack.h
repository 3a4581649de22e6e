// A resource-only data file: resources by type and id, read whole and checked before use.
//
// Layout, little-endian: the 8 bytes "IMRPACK1", a 32-bit entry count, then per entry the 32-bit type, id,
// offset from the start of the file and size; the data follow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class ResourcePack {
public:
    // Null when the file is missing or malformed.
    static std::optional<ResourcePack> Open(const std::string& path);
    static std::optional<ResourcePack> FromBytes(std::vector<std::uint8_t> bytes);
    // Builds the bytes of a pack; used by tests and tools.
    struct Entry {
        std::uint32_t type;
        std::uint32_t id;
        std::vector<std::uint8_t> data;
    };
    static std::vector<std::uint8_t> Build(const std::vector<Entry>& entries);

    std::optional<std::span<const std::uint8_t>> Find(std::uint32_t type, std::uint32_t id) const;

private:
    struct Index {
        std::uint32_t type;
        std::uint32_t id;
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<std::uint8_t> m_bytes;
    std::vector<Index> m_index;
};

}  // namespace platform
