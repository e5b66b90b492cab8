// Text files and folders for scripts: whole files read and written in code page 949 or UTF-8
// (text in a script is Unicode), and the names in a folder. Paths are Windows paths mapped onto
// the platform root ("C:\out\a.txt") or host paths. Line ends are kept as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace script
{
// "utf-8" (also "utf8") or "cp949" (also "949", "euc-kr", "ks_c_5601-1987"), any case; 0 for
// an unknown name. The code page number (65001 for UTF-8).
unsigned EncodingCodePage(const std::string& name);

// The file's text as UTF-8; a UTF-8 byte-order mark is dropped. Nothing (and *error says why)
// when the file cannot be read or holds bytes that are not text in the encoding.
std::optional<std::string> ReadTextFile(const std::string& path, unsigned codePage,
                                        std::string* error);
// Writes (replaces) the file. False (and *error says why, nothing written) when a character
// is missing from the code page or the file cannot be written.
bool WriteTextFile(const std::string& path, const std::string& utf8, unsigned codePage,
                   std::string* error);
// The names of the folder's entries, sorted (sub-folders with a trailing '\').
std::optional<std::vector<std::string>> ListFolder(const std::string& path, std::string* error);
// Creates the folder and its parents; true when it exists afterwards.
bool CreateFolder(const std::string& path, std::string* error);
} // namespace script
