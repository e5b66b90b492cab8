// CFileDialog over the common file dialogs.
#include "platform/mfc/CFileDialog.h"

#include "platform/user/MessageBox.h"

#include <cstring>

// Fills an OPENFILENAME, runs the open or save dialog on it and afterwards cuts the chosen path
// into name, extension and title. m_ofn points into the object's own buffers and strings, so
// m_strDefExt and m_strFilter must not change once their pointers are stored. The name and
// extension getters rely on offsets the dialog writes, so they belong after a DoModal that
// returned IDOK.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog)
{
    m_pParentWnd = pParentWnd;
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    if (lpszDefExt)
    {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.c_str();
    }
    if (lpszFileName)
        strncpy(m_szFileName, lpszFileName, MAX_PATH - 1);
    if (lpszFilter)
    {
        // "label|pattern|label|pattern|" becomes the dialog's NUL-separated pairs.
        m_strFilter = lpszFilter;
        for (char& c : m_strFilter)
            if (c == '|')
                c = '\0';
        // The list must end in two NULs. "Text|*.txt" gets this one to end the pattern, and the
        // string's own terminator ends the list.
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    if (!ok)
        m_szFileName[0] = '\0'; // a too-small buffer got a size in it; no path is returned
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    const char* p = m_ofn.lpstrFile;
    return CString(p + std::min<size_t>(m_ofn.nFileOffset, strlen(p)));
}

CString CFileDialog::GetFileExt() const
{
    const char* p = m_ofn.lpstrFile;
    size_t len = strlen(p);
    // For "C:\a.txt" the offset is 5, giving "txt". Zero means no extension, and an offset at the
    // end means a name that ends in a dot.
    if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension >= len)
        return CString();
    return CString(p + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Cuts at the last dot, so "a.tar.gz" gives "a.tar".
    return dot < 0 ? name : name.Left(dot);
}
