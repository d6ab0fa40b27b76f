#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quillon {

// Guards a test against a reader that opens a named pipe and waits for a writer forever: after the grace
// time, the pipe's writing end is opened and closed again whenever a reader waits, which lets that reader go
// on, and fired() tells the test that it had to.
class FifoWatchdog final {
public:
    explicit FifoWatchdog(std::string fifo, std::chrono::milliseconds grace = std::chrono::seconds(5))
        : m_fifo(std::move(fifo)), m_thread([this, grace] { watch(grace); }) {}
    ~FifoWatchdog() { stop(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    void stop() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    void watch(std::chrono::milliseconds grace) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, grace, [this] { return m_stopped; })) return;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopped; })) {
            // Succeeds only while a reader has the pipe open, or waits to.
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
        }
    }

    std::string m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

}  // namespace quillon
