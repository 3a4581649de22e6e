#include "platform/core/ZeroPages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

namespace {

// Below this a block shares heap pages with others; above it gets pages of its own, which the system hands out
// zeroed and untouched.
constexpr std::size_t kMappedFrom = 64 * 1024;

}  // namespace

ZeroPages::ZeroPages(std::size_t bytes) : m_size(bytes)
{
    if (bytes == 0) return;
    if (bytes < kMappedFrom) {
        m_data = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        if (m_data == nullptr) throw std::bad_alloc();
        return;
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // A huge page would be filled whole by the first write to it, the unused part of the surface included.
    madvise(block, bytes, MADV_NOHUGEPAGE);
    m_data = static_cast<std::uint8_t*>(block);
    m_mapped = true;
}

ZeroPages::~ZeroPages() { Free(); }

ZeroPages::ZeroPages(ZeroPages&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

ZeroPages& ZeroPages::operator=(ZeroPages&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void ZeroPages::Free()
{
    if (m_mapped) {
        munmap(m_data, m_size);
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

}  // namespace platform
