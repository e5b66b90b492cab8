// Reading and writing document files as Word does, with Word's errors: a missing file or
// folder, a file another opener holds, a file that is no document, a write the system
// refuses. A failed save leaves what was on disk whole.
#pragma once

#include <string>

namespace platform::word
{
// The bytes of a document file (a Windows or POSIX path). Throws WordError: kFileNotFound,
// kPathNotValid (no such folder, or a folder named), kCommandFailed (held by another opener
// that denies reading, or unreadable), kFileCorrupted (empty or binary).
std::string ReadDocumentFile(const std::string& path);

// Whether bytes can be a document: RTF, or text the engine reads as RTF; not empty and not
// binary (NUL bytes, or mostly control bytes).
bool LooksLikeDocument(const std::string& bytes);

// Writes the file through a new temporary file beside it, renamed over it. Throws WordError:
// kPathNotValid (no such folder), kFileInUse (the file is held by an opener that denies
// deleting it), kCommandFailed (the folder or file refuses writing).
void WriteDocumentFile(const std::string& path, const std::string& bytes);
// The documents the engine wrote lately (a digest of the bytes for each of the last few paths):
// such a file, opened and saved unchanged, is written as it is, since the engine reads its own
// RTF back to the same document and writes the same bytes again.
void RememberEngineWritten(const std::string& path, const std::string& bytes);
bool IsEngineWritten(const std::string& path, const std::string& bytes);
} // namespace platform::word
