// A zero-filled block of bytes whose pages take memory only once they are written: pictures that fill a corner of a
// power-of-two surface cost what the picture covers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ZeroPages {
public:
    ZeroPages() = default;
    // Throws std::bad_alloc when the block cannot be had.
    explicit ZeroPages(std::size_t bytes);
    ~ZeroPages();
    ZeroPages(ZeroPages&& other) noexcept;
    ZeroPages& operator=(ZeroPages&& other) noexcept;
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    void Free();

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

}  // namespace platform
