// CObject: the root of the class library's classes, with its run-time class name.
#pragma once

#include "platform/win/PlatformExport.h"

class WINAPI_EXPORT CObject
{
public:
    CObject() = default;
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // The class library's diagnostics hooks; nothing to check or print here.
    virtual void AssertValid() const {}
};
