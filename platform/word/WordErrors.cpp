// Word's descriptions of the errors the substitute raises.
#include "platform/word/WordErrors.h"

namespace platform::word
{
std::string WordErrorDescription(long number)
{
    switch (number)
    {
    case kFileNotFound:
        return "This file could not be found.";
    case kPathNotValid:
        return "The document name or path is not valid.";
    case kFileInUse:
        return "Word cannot save this file because it is already open elsewhere.";
    case kFileCorrupted:
        return "The file appears to be corrupted.";
    case kNoDocumentOpen:
        return "This command is not available because no document is open.";
    case kObjectDeleted:
        return "Object has been deleted.";
    default:
        return "Command failed";
    }
}

void ThrowWordError(long number, const std::string& path)
{
    std::string description = WordErrorDescription(number);
    // Word names the file its message is about on a line of its own.
    if (!path.empty())
        description += "\r\n(" + path + ")";
    throw WordError{number, description};
}
} // namespace platform::word
