// CDialog: a dialog window built from a template the module registers, run modally through the
// desktop (DoModal) with OnInitDialog, OnOK, OnCancel and EndDialog.
#pragma once

#include "platform/mfc/CWnd.h"

#include <string>
#include <vector>

// A dialog template as data: the caption, styles and size, and the controls. Coordinates are
// pixels of the dialog's client area (the module converts dialog units when it registers one).
struct WINAPI_EXPORT DialogItemTemplate
{
    std::string className; // "Button", "Static", "Edit", ...
    std::string text;
    int id = 0;
    DWORD style = WS_CHILD | WS_VISIBLE;
    RECT rect{};
};

struct WINAPI_EXPORT DialogTemplate
{
    std::string caption;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT rect{0, 0, 200, 100};
    std::vector<DialogItemTemplate> items;
};

// The module's dialog resources, by id or by name.
WINAPI_EXPORT void AfxRegisterDialogTemplate(UINT nIDTemplate, const DialogTemplate& dialogTemplate);
WINAPI_EXPORT void AfxRegisterDialogTemplate(LPCTSTR lpszTemplateName, const DialogTemplate& dialogTemplate);
WINAPI_EXPORT const DialogTemplate* AfxFindDialogTemplate(UINT nIDTemplate);
WINAPI_EXPORT const DialogTemplate* AfxFindDialogTemplate(LPCTSTR lpszTemplateName);

class WINAPI_EXPORT CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

class WINAPI_EXPORT CDialog : public CWnd
{
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Shows the dialog modally: the window and its controls are made, OnInitDialog runs, then
    // the desktop presses buttons (each answer is sent as the button's BN_CLICKED; IDCANCEL
    // with no such button is the Esc key) until EndDialog ends it. Returns the EndDialog result;
    // -1 when the template is unknown or the window cannot be made.
    virtual INT_PTR DoModal();
    // Modeless creation from the template.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // For a derived dialog that has no template of its own (the common dialogs).
    virtual INT_PTR RunModal();
    BOOL CreateFromTemplate(const DialogTemplate& t, HWND hWndParent);
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    afx_msg void HandleOK() { OnOK(); }
    afx_msg void HandleCancel() { OnCancel(); }

    UINT m_nIDTemplate = 0;
    std::string m_strTemplateName;
    int m_nModalResult = -1;
    bool m_bInModal = false;
    bool m_bEnded = false;

    DECLARE_MESSAGE_MAP()
};
