// A print job's file written on a thread of the job.
#include "platform/user/SpoolWriter.h"

#include <algorithm>

namespace platform
{
// Queues the parts of a file under a mutex and writes them, oldest first, on a thread that the
// constructor starts. One condition variable serves both sides: it tells the thread of new parts
// and the caller of room or completion. A failed write is remembered for good and ends the queue.
SpoolWriter::SpoolWriter(HANDLE file) : m_file(file), m_thread([this] { Run(); }) {}

SpoolWriter::~SpoolWriter()
{
    Finish();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool SpoolWriter::Write(std::string& bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Blocks at 8 queued parts; a failure also ends the wait.
    m_changed.wait(lock, [this] { return m_failed || m_pending.size() < kMostPending; });
    if (m_failed)
    {
        bytes.clear();
        return false;
    }
    if (bytes.empty())
        return true;
    m_pending.push_back(std::move(bytes));
    bytes.clear();
    if (!m_spare.empty())
    {
        bytes.swap(m_spare.back());
        m_spare.pop_back();
    }
    // The thread is woken for a few parts at a time, not for each (Finish wakes it for the
    // rest).
    const bool wake = m_pending.size() >= kWakeAt;
    lock.unlock();
    if (wake)
        m_changed.notify_all();
    return true;
}

bool SpoolWriter::Finish()
{
    // Up to three parts may be queued without a wake-up, as Write notifies only from four on.
    m_changed.notify_all();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The part being written has already left the queue, hence the check of m_writing.
    m_changed.wait(lock, [this] { return m_pending.empty() && !m_writing; });
    return !m_failed;
}

bool SpoolWriter::Failed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

void SpoolWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        // A stop ends the loop only once the queue is empty.
        m_changed.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        std::string part = std::move(m_pending.front());
        m_pending.pop_front();
        m_writing = true;
        const bool skip = m_failed;
        lock.unlock();
        // Written without the lock, so that Write can queue more meanwhile.
        const bool written = skip || WriteAll(part);
        part.clear();
        lock.lock();
        m_writing = false;
        if (!written)
        {
            m_failed = true;
            // Emptying the queue also lets a waiting Finish return.
            m_pending.clear();
        }
        if (m_spare.size() < kMostPending)
            m_spare.push_back(std::move(part));
        m_changed.notify_all();
    }
}

bool SpoolWriter::WriteAll(const std::string& bytes)
{
    const char* data = bytes.data();
    size_t length = bytes.size();
    while (length > 0)
    {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
        // Zero bytes written counts as failure; otherwise the loop might never end.
        if (!WriteFile(m_file, data, part, &written, nullptr) || written == 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}
} // namespace platform
