// SnapshotSeries: the pictures of --snapshot-each, one PNG of the screen a step, numbered in the
// order they are taken: DIR/001.png, DIR/002.png, ... (three digits, more past 999).
#pragma once

#include <string>

namespace host
{
class SnapshotSeries
{
public:
    explicit SnapshotSeries(std::string folder) : m_folder(std::move(folder)) {}

    // Makes the folder (and its parents) when it is missing; false with the reason when it
    // cannot be made or is not a folder.
    bool Prepare(std::string* why);
    // Writes the next picture of the screen (platform::SnapshotScreen); false when none could
    // be written (no raster device, no visible window, the file not writable). The number is
    // used either way, so that a picture's name tells the step it belongs to.
    bool Take();
    // The name the next picture gets, and how many were written.
    std::string NextPath() const;
    int Written() const { return m_written; }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    int m_next = 1;
    int m_written = 0;
};
} // namespace host
