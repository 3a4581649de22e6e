// The heap a call takes at its peak, and how long it runs: for checks that a hostile input is refused cheaply.
//
// Under AddressSanitizer every malloc and free passes through the sanitizer's hooks, so the peak is exact. Without
// it the process's peak resident size stands in: it moves only when the call goes above the earlier peak, which
// still shows a call that buffers gigabytes.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define IM_METER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IM_METER_HOOKS 1
#endif
#endif

#ifdef IM_METER_HOOKS
// The sanitizer runtime's allocator interface; GCC ships no header for it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace meter {

struct Usage {
    std::size_t peakBytes;
    double milliseconds;
};

#ifdef IM_METER_HOOKS
namespace detail {

inline std::atomic<bool> g_running{false};
inline std::atomic<long long> g_current{0};
inline std::atomic<long long> g_peak{0};

inline void OnMalloc(const volatile void*, std::size_t size)
{
    if (!g_running.load(std::memory_order_relaxed)) return;
    const long long now = g_current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

// Blocks allocated before the meter started and freed during it make the count dip below zero, never above.
inline void OnFree(const volatile void* pointer)
{
    if (!g_running.load(std::memory_order_relaxed)) return;
    g_current.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
}

inline bool InstallHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

}  // namespace detail
#endif

// Runs call once and reports its heap peak above what was allocated before it, and its duration.
template <typename Call>
Usage Measure(Call&& call)
{
#ifdef IM_METER_HOOKS
    detail::InstallHooks();
    detail::g_current = 0;
    detail::g_peak = 0;
    detail::g_running = true;
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    detail::g_running = false;
    const auto peak = static_cast<std::size_t>(std::max(0LL, detail::g_peak.load()));
#else
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const auto peak = static_cast<std::size_t>(std::max(0L, after.ru_maxrss - before.ru_maxrss)) * 1024;
#endif
    return Usage{peak, std::chrono::duration<double, std::milli>(end - start).count()};
}

}  // namespace meter
