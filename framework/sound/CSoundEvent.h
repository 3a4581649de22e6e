// An auto-reset event: Set wakes one wait, or the next one if nobody waits yet.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class CSoundEvent {
public:
    void Set()
    {
        {
            std::lock_guard lock(m_mutex);
            m_set = true;
        }
        m_cv.notify_one();
    }

    // True when the event was set (it is reset again); false after the time-out.
    bool Wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        const bool set = m_cv.wait_for(lock, timeout, [this] { return m_set; });
        m_set = false;
        return set;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};
