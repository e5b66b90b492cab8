// GetOpenFileNameA / GetSaveFileNameA: the request goes to the desktop; the answer is checked as
// the dialog checks it (path and file must exist, overwrite prompt, default extension) and
// written to the caller's buffer, which must hold it.
#include "platform/user/commdlg.h"

#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"

#include "platform/win/fileapi.h"

#include <cstring>
#include <string>

namespace
{
thread_local DWORD t_error = 0;

// The OPENFILENAME filter (label NUL pattern NUL ... NUL NUL) in the '|' form the class library
// and the desktop use.
std::string FilterText(LPCSTR filter)
{
    std::string out;
    if (!filter)
        return out;
    for (const char* p = filter; *p; p += strlen(p) + 1)
    {
        out += p;
        out += '|';
    }
    return out;
}

bool Exists(const std::string& path, bool folder)
{
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    return folder ? (a & FILE_ATTRIBUTE_DIRECTORY) != 0 : (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

size_t NameStart(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

BOOL Run(LPOPENFILENAMEA ofn, bool open)
{
    t_error = 0;
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEA, pvReserved))
    {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
    {
        t_error = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    platform::FileDialogRequest request;
    request.owner = ofn->hwndOwner;
    request.open = open;
    request.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    request.filter = FilterText(ofn->lpstrFilter);
    request.defaultExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    request.fileName = std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    request.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    request.flags = ofn->Flags;

    // The dialog stays up while the answer does not pass its checks; each refused answer asks
    // the person again (a scripted desktop with no answers left cancels).
    for (int round = 0; round < 100; ++round)
    {
        std::optional<std::string> answer = platform::CurrentDesktop().FileDialog(request);
        if (!answer || answer->empty())
            return FALSE;
        std::string path = *answer;
        size_t name = NameStart(path);
        if (!request.defaultExt.empty() && path.find('.', name) == std::string::npos)
            path += "." + request.defaultExt;
        std::string folder = name > 0 ? path.substr(0, name - 1) : std::string();
        if ((ofn->Flags & OFN_PATHMUSTEXIST) && !folder.empty() && !Exists(folder, true))
        {
            MessageBoxA(ofn->hwndOwner,
                        (path + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                        open ? "Open" : "Save As", MB_OK | MB_ICONWARNING);
            continue;
        }
        if (open && (ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(path, false))
        {
            MessageBoxA(ofn->hwndOwner,
                        (path + "\nFile not found.\nCheck the file name and try again.").c_str(),
                        "Open", MB_OK | MB_ICONWARNING);
            continue;
        }
        if (!open && (ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path, false))
        {
            std::string text = path.substr(name) + " already exists.\nDo you want to replace it?";
            if (MessageBoxA(ofn->hwndOwner, text.c_str(), "Confirm Save As",
                            MB_YESNO | MB_ICONWARNING) != IDYES)
                continue;
        }
        if (path.size() + 1 > ofn->nMaxFile)
        {
            // As documented: the buffer's first two bytes get the size it needs.
            t_error = FNERR_BUFFERTOOSMALL;
            if (ofn->nMaxFile >= 2)
            {
                WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
                memcpy(ofn->lpstrFile, &need, sizeof(need));
            }
            return FALSE;
        }
        memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
        size_t dot = path.find_last_of('.');
        ofn->nFileOffset = static_cast<WORD>(name);
        ofn->nFileExtension =
            static_cast<WORD>((dot != std::string::npos && dot >= name) ? dot + 1 : path.size());
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
        {
            std::string title = path.substr(name);
            size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
            memcpy(ofn->lpstrFileTitle, title.data(), n);
            ofn->lpstrFileTitle[n] = '\0';
        }
        return TRUE;
    }
    return FALSE; // a desktop that never gives an acceptable answer cancels in the end
}
} // namespace

extern "C"
{
    WINAPI_EXPORT BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn)
    {
        return Run(lpofn, true);
    }

    WINAPI_EXPORT BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn)
    {
        return Run(lpofn, false);
    }

    WINAPI_EXPORT DWORD WINAPI CommDlgExtendedError(void)
    {
        return t_error;
    }
}
