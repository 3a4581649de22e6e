// How long a copy waits for another that holds a file: while the holder's own save makes progress, which the holder
// shows by moving a mark of its own, and no longer than a wait without it. Changes that anyone can make to the file
// (its times, its content) say nothing of whether the holder is stuck.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace workbook {

// The holder's side: a one-byte write lock far past any content of the locked file open for writing as fd, at a
// place of its own that moves at each step of the save. A mark that cannot be set (a file system without byte-range
// locks) is left out: the holder's steps are then not seen.
class ProgressMark {
public:
    explicit ProgressMark(int fd);
    ProgressMark(const ProgressMark&) = delete;
    ProgressMark& operator=(const ProgressMark&) = delete;

    // The next step: the new mark is set before the old one goes, so a waiter never misses the move.
    void Advance();

private:
    int m_fd;
    std::optional<std::uint64_t> m_at;
};

// The waiter's side.
class LockWait {
public:
    explicit LockWait(std::chrono::milliseconds wait);

    // Naps a little and says whether to go on waiting for the holder of the file open as fd (-1 for a holder that
    // shows no mark, such as a file server's lease being broken): true while its mark on that file moved within
    // the wait.
    bool Continue(int fd);
    // A step that only a save makes (the file was replaced): the wait begins again.
    void Restart();

private:
    std::chrono::milliseconds m_wait;
    std::chrono::steady_clock::time_point m_deadline;
    std::optional<std::uint64_t> m_seen;
};

}  // namespace workbook
