// A control's saved properties as a text file: one property a line, "Key TYPE value", with
// TYPE one of I2, I4, BOOL, R8, BSTR (strings quoted, UTF-8); blank lines and lines starting
// with '#' are ignored.
#pragma once

#include "platform/container/MemoryPropertyBag.h"

#include <string>

namespace host
{
// Writes every key of the bag in its order, through a new file beside it that then takes its
// name (platform::ReplaceHostFile). False with *error (and no file written) when a value has a
// type the file cannot hold, the file cannot be written, or the path lies in the platform root
// but a symbolic link leads it out.
bool WriteBagFile(const std::string& hostPath, const MemoryPropertyBag& bag, std::string* error);
// Reads the file into the bag. False with *error naming the line when a line is malformed or
// the file cannot be read (also through a symbolic link out of the platform root); the bag is
// then left unchanged.
bool ReadBagFile(const std::string& hostPath, MemoryPropertyBag& bag, std::string* error);
} // namespace host
