// A print job's file written on a thread of its own, as a printer's spooler writes what a
// program prints: the job hands over each part of the file as it is made and goes on drawing
// while the part is written. The parts are written in the order given; the job finds out at
// its end (or at any hand-over after a failure) whether everything was written.
#pragma once

#include "platform/win/fileapi.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
class WINAPI_EXPORT SpoolWriter
{
public:
    // Writes to `file` (which stays the caller's to close, after Finish).
    explicit SpoolWriter(HANDLE file);
    // Waits for what was handed over (as Finish).
    ~SpoolWriter();
    SpoolWriter(const SpoolWriter&) = delete;
    SpoolWriter& operator=(const SpoolWriter&) = delete;

    // Takes `bytes` to be written after the parts before them, leaving in their place the room
    // of a part already written (empty) for the caller to fill again; false once a write has
    // failed (the bytes are then dropped). Waits while many parts are still to be written, so
    // that a slow disk bounds the memory held.
    bool Write(std::string& bytes);
    // Waits until everything handed over is written; true when all of it was.
    bool Finish();
    bool Failed();

private:
    void Run();
    bool WriteAll(const std::string& bytes);

    static constexpr size_t kMostPending = 8;
    static constexpr size_t kWakeAt = 4;
    HANDLE m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_pending; // in the file's order
    std::vector<std::string> m_spare;  // written, their room kept
    bool m_writing = false;            // the thread holds a part taken from m_pending
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};
} // namespace platform
