// The mark on what libquillaret_platform.so exports. The library is compiled with hidden
// visibility, so only the Win32, COM and class-library calls and classes, the container, the
// desktop, the platform root and the test interfaces that carry this mark are seen by the module,
// the hosts and the tests; everything else stays inside the library.
#pragma once

#define WINAPI_EXPORT __attribute__((visibility("default")))
