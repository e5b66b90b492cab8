// An export of a loaded module as the function type it has.
#pragma once

#include "platform/win/libloader.h"

template <typename F> F ModuleExport(HMODULE module, const char* name)
{
    // Through void* so that the compiler does not take FARPROC's own type for the real one.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
