#include "framework/workbook/safety/LockWait.h"

#include <fcntl.h>
#include <mutex>
#include <random>
#include <thread>

namespace workbook {

namespace {

// Past anything a workbook holds, and below every file system's limit on lock offsets.
constexpr std::uint64_t kMarkBase = std::uint64_t{1} << 40;
constexpr std::uint64_t kMarkSpan = std::uint64_t{1} << 30;

// One for the process, not thread_local: in this library, loaded at run time, that would be dynamic TLS, which the
// leak checker of the sanitized build now and then misreads at exit and crashes on.
std::uint_fast32_t Random()
{
    static std::mutex mutex;
    static std::minstd_rand random(std::random_device{}());
    const std::lock_guard lock(mutex);
    return random();
}

bool SetMark(int fd, std::uint64_t at, short type)
{
    struct flock mark {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_start = static_cast<off_t>(kMarkBase + at);
    mark.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

// The mark of whoever holds the file open as fd, when one is there. Asked as a read lock, which only write locks
// stand against: those need the file open for writing, so an account that may only read it cannot fake a mark.
std::optional<std::uint64_t> MarkOn(int fd)
{
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = static_cast<off_t>(kMarkBase);
    probe.l_len = static_cast<off_t>(kMarkSpan);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK || probe.l_len != 1) return std::nullopt;
    const auto at = static_cast<std::uint64_t>(probe.l_start);
    if (at < kMarkBase || at >= kMarkBase + kMarkSpan) return std::nullopt;
    return at - kMarkBase;
}

}  // namespace

ProgressMark::ProgressMark(int fd) : m_fd(fd) { Advance(); }

void ProgressMark::Advance()
{
    std::uint64_t next = Random() % kMarkSpan;
    if (m_at == next) next = (next + 1) % kMarkSpan;
    if (!SetMark(m_fd, next, F_WRLCK)) return;
    if (m_at.has_value()) SetMark(m_fd, *m_at, F_UNLCK);
    m_at = next;
}

LockWait::LockWait(std::chrono::milliseconds wait) : m_wait(wait), m_deadline(std::chrono::steady_clock::now() + wait)
{
}

bool LockWait::Continue(int fd)
{
    const auto now = std::chrono::steady_clock::now();
    if (fd >= 0) {
        if (const std::optional<std::uint64_t> mark = MarkOn(fd); mark.has_value() && mark != m_seen) {
            m_seen = mark;
            m_deadline = now + m_wait;
        }
    }
    if (now >= m_deadline) return false;
    // Short naps: a copy that saves again at once must not keep the lock from the others for long.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + Random() % 1500));
    return true;
}

void LockWait::Restart() { m_deadline = std::chrono::steady_clock::now() + m_wait; }

}  // namespace workbook
