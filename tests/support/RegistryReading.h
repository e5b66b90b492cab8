// What a test reads back from HKEY_CLASSES_ROOT: a value as text, whether a key exists, and the
// "{...}" text of a GUID as keys spell it (made with StringFromGUID2, not the code under test).
#pragma once

#include "platform/com/combase.h"
#include "platform/com/winreg.h"

#include <string>

// The value's text under HKCR\key ("<no key>" / "<no value>" when it is not there).
inline std::string RegValue(const std::string& key, const char* name = nullptr)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    char buffer[1024] = {};
    DWORD size = sizeof(buffer), type = 0;
    LSTATUS st = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    return st == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

inline bool RegKeyExists(const std::string& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

inline std::string GuidText(REFGUID g)
{
    OLECHAR buffer[40];
    StringFromGUID2(g, buffer, 40);
    std::string s;
    for (OLECHAR* p = buffer; *p; ++p)
        s += static_cast<char>(*p);
    return s;
}

inline std::string ClsidKey(REFGUID g)
{
    return "CLSID\\" + GuidText(g);
}
