// A storage double that records what is asked of it and can refuse new sub-storages, and a probe
// of the elements of a real storage.
#pragma once

#include "platform/com/ole2.h"

#include <string>
#include <vector>

namespace editortest
{
// Shows how structured storage is used, by a double or on a real storage. RecordingStorage can
// stand in for a root storage: creating, committing, destroying and releasing each add a line to
// calls in the order they happen, while most other operations answer E_NOTIMPL. ProbeSubStorage
// asks a real storage whether a named element can be opened. Narrow turns the wide names into the
// text of the recorded lines and gives an empty string for null.
inline std::string Narrow(const OLECHAR* name)
{
    std::string text;
    for (; name != nullptr && *name != 0; ++name)
    {
        // Keeps only the low byte of each character, which is enough for ASCII names such as
        // REOLEStorage1.
        text += static_cast<char>(*name);
    }
    return text;
}

// A storage that records what the callback asks of it and can be told to refuse new
// sub-storages.
struct RecordingStorage : IStorage
{
    std::vector<std::string> calls;
    // What CreateStorage answers; a test sets a failure code here before the storage is used.
    HRESULT createResult = S_OK;
    // Starts at 1 for the test that declares the object.
    ULONG refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Releases are recorded but AddRef calls are not. Reaching zero deletes nothing, so the
        // double can live on the stack.
        calls.push_back("Release");
        return --refs;
    }
    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR*, DWORD, DWORD, DWORD, IStream**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR*, void*, DWORD, DWORD, IStream**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* name, DWORD mode, DWORD r1, DWORD r2,
                                            IStorage** ppstg) override
    {
        // Numbers are written in decimal, so a mode of 0x12 is recorded as 18.
        calls.push_back("CreateStorage " + Narrow(name) + " " + std::to_string(mode) + " " +
                        std::to_string(r1) + " " + std::to_string(r2));
        *ppstg = nullptr;
        // Even with S_OK no storage is handed out, as the out pointer was set to null above.
        return createResult;
    }
    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD,
                                          IStorage**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB, IStorage*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*,
                                            DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override
    {
        calls.push_back("Commit " + std::to_string(flags));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* name) override
    {
        // Reports success although there is no element to remove, so a caller carries on as after
        // a real removal.
        calls.push_back("DestroyElement " + Narrow(name));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR*, const OLECHAR*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                                              const FILETIME*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
};

// Opens and closes a sub-storage of root by name; the status of the opening.
inline HRESULT ProbeSubStorage(IStorage* root, const char16_t* name)
{
    IStorage* opened = nullptr;
    // Sub-storages of a compound file can only be opened with exclusive sharing.
    HRESULT hr =
        root->OpenStorage(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &opened);
    if (opened != nullptr)
    {
        // Closed at once, because an element held open exclusively could not be opened again.
        opened->Release();
    }
    return hr;
}
} // namespace editortest
