// Helpers for the file-class tests: what a call threw, and the rest of a file's data.
#pragma once

#include "platform/mfc/CFile.h"

#include <memory>
#include <string>

namespace filetest
{
template <typename E> struct DeleteException
{
    void operator()(E* e) const { e->Delete(); }
};
template <typename E> using Caught = std::unique_ptr<E, DeleteException<E>>;

// Runs f and returns the E* it threw (null when it threw nothing); the pointer is deleted
// as the library's exceptions are.
template <typename E = CFileException, typename F> Caught<E> Thrown(F&& f)
{
    try
    {
        f();
    }
    catch (E* e)
    {
        return Caught<E>(e);
    }
    return Caught<E>();
}

// Reads from the position to the end in small pieces, so that a read takes several calls.
inline std::string ReadRest(CFile& file)
{
    std::string text;
    char buffer[5];
    while (UINT got = file.Read(buffer, sizeof buffer))
        text.append(buffer, got);
    return text;
}
} // namespace filetest
