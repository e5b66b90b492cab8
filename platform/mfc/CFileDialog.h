// CFileDialog: the Open and Save As dialogs, asked of the desktop through GetOpenFileNameA /
// GetSaveFileNameA, with the class library's '|'-separated filter string.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/user/commdlg.h"

#include <string>

class WINAPI_EXPORT CFileDialog : public CDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);

    // IDOK with the chosen path, IDCANCEL when cancelled (or when the path does not fit).
    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAME m_ofn{};

protected:
    BOOL m_bOpenFileDialog;

private:
    std::string m_strFilter; // label NUL pattern NUL ... NUL
    std::string m_strDefExt;
    char m_szFileName[MAX_PATH]{};
    char m_szFileTitle[MAX_PATH]{};
};
