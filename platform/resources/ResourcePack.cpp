#include "platform/resources/ResourcePack.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

constexpr char kMagic[8] = {'I', 'M', 'R', 'P', 'A', 'C', 'K', '1'};
constexpr std::size_t kMaxPackBytes = 512u * 1024u * 1024u;

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::optional<ResourcePack> ResourcePack::Open(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxPackBytes) return std::nullopt;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return FromBytes(std::move(bytes));
}

std::optional<ResourcePack> ResourcePack::FromBytes(std::vector<std::uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    const std::uint64_t count = ReadU32(bytes.data() + 8);
    if (12 + count * 16 > bytes.size()) return std::nullopt;
    ResourcePack pack;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes.data() + 12 + i * 16;
        const Index entry{ReadU32(p), ReadU32(p + 4), ReadU32(p + 8), ReadU32(p + 12)};
        if (static_cast<std::uint64_t>(entry.offset) + entry.size > bytes.size()) return std::nullopt;
        pack.m_index.push_back(entry);
    }
    pack.m_bytes = std::move(bytes);
    return pack;
}

std::vector<std::uint8_t> ResourcePack::Build(const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> out(kMagic, kMagic + 8);
    WriteU32(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(12 + entries.size() * 16);
    for (const Entry& e : entries) {
        WriteU32(out, e.type);
        WriteU32(out, e.id);
        WriteU32(out, offset);
        WriteU32(out, static_cast<std::uint32_t>(e.data.size()));
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

std::optional<std::span<const std::uint8_t>> ResourcePack::Find(std::uint32_t type, std::uint32_t id) const
{
    for (const Index& e : m_index) {
        if (e.type == type && e.id == id) return std::span<const std::uint8_t>(m_bytes.data() + e.offset, e.size);
    }
    return std::nullopt;
}

}  // namespace platform
