// CDialog: dialog templates as registered data, the dialog window with its controls, and the
// modal loop in which the desktop presses the buttons.
#include "platform/mfc/CDialog.h"

#include "platform/mfc/CFont.h"
#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"

#include <map>

namespace
{
// The map is a function-local static, so it is built on first use. Templates can then be
// registered from static initialisers, whatever order those run in.
std::map<UINT, DialogTemplate>& ById()
{
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}

// Keys are compared byte for byte, so a lookup must use the letter case of the registration.
std::map<std::string, DialogTemplate>& ByName()
{
    static std::map<std::string, DialogTemplate> templates;
    return templates;
}

// A dialog answered this many times without ending is closed as cancelled.
const int kMaxRounds = 1000;
} // namespace

// Stores a copy. Registering an id again overwrites the entry in place, so pointers handed out
// earlier by AfxFindDialogTemplate stay valid and see the new data.
void AfxRegisterDialogTemplate(UINT nIDTemplate, const DialogTemplate& dialogTemplate)
{
    ById()[nIDTemplate] = dialogTemplate;
}

// A name may be an integer id in disguise: MAKEINTRESOURCE(101) goes to the id map, while a string
// such as "ABOUT" goes to the name map.
void AfxRegisterDialogTemplate(LPCTSTR lpszTemplateName, const DialogTemplate& dialogTemplate)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        AfxRegisterDialogTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName)),
                                  dialogTemplate);
    else if (lpszTemplateName)
        ByName()[lpszTemplateName] = dialogTemplate;
}

// The result points into the map. Entries are not removed, so it can be held.
const DialogTemplate* AfxFindDialogTemplate(UINT nIDTemplate)
{
    auto it = ById().find(nIDTemplate);
    return it == ById().end() ? nullptr : &it->second;
}

const DialogTemplate* AfxFindDialogTemplate(LPCTSTR lpszTemplateName)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        return AfxFindDialogTemplate(
            static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName)));
    if (!lpszTemplateName)
        return nullptr;
    auto it = ByName().find(lpszTemplateName);
    return it == ByName().end() ? nullptr : &it->second;
}

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, HandleOK)
    ON_COMMAND(IDCANCEL, HandleCancel)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd),
      m_nIDTemplate(nIDTemplate)
{
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName))
    {
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
        m_lpszTemplateName = lpszTemplateName;
    }
    else if (lpszTemplateName)
    {
        // The name is copied, so the caller's buffer may go away after construction. m_nIDTemplate
        // stays 0, which tells RunModal to look the template up by name.
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName.c_str();
    }
}

// Makes the window, then the controls in template order, then sends WM_INITDIALOG. On FALSE no
// window is left behind.
BOOL CDialog::CreateFromTemplate(const DialogTemplate& t, HWND hWndParent)
{
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and are
    // filled. Create and RunModal show it afterwards.
    if (!CreateEx(t.exStyle, "#32770", t.caption.c_str(), t.style & ~WS_VISIBLE, t.rect.left,
                  t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top, hWndParent,
                  nullptr))
        return FALSE;
    // The controls get the dialog font (the system's GUI font).
    auto font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (const DialogItemTemplate& item : t.items)
    {
        // For a child window the menu argument carries the control id, by which GetDlgItem finds
        // it later.
        HWND h = ::CreateWindowExA(
            0, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, item.rect.left,
            item.rect.top, item.rect.right - item.rect.left, item.rect.bottom - item.rect.top,
            m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
        if (!h)
        {
            // Destroying the dialog also destroys the controls made so far.
            DestroyWindow();
            return FALSE;
        }
        if (font)
            ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // This must follow the loop, because OnInitDialog expects the controls to exist. The handler
    // may also destroy the window, hence the test of m_hWnd in the return.
    SendMessage(WM_INITDIALOG, 0, 0);
    return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    const DialogTemplate* t = AfxFindDialogTemplate(nIDTemplate);
    if (!t)
        return FALSE;
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(*t, pParentWnd ? pParentWnd->m_hWnd : nullptr))
        return FALSE;
    if (t->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// Runs the dialog as a loop of rounds: pump messages, describe the dialog to the desktop, send the
// answer as a button command. It ends when EndDialog sets m_bEnded, the window goes away or the
// rounds run out.
INT_PTR CDialog::RunModal()
{
    const DialogTemplate* t = m_nIDTemplate ? AfxFindDialogTemplate(m_nIDTemplate)
                                            : AfxFindDialogTemplate(m_lpszTemplateName);
    if (!t)
        return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // A child window given as parent is replaced by its top-level window, since that is what has
    // to be disabled.
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    // These are set before the window is made, because OnInitDialog runs during creation and may
    // already call EndDialog. With m_bInModal set, that records a result instead of destroying the
    // window.
    m_bInModal = true;
    m_bEnded = false;
    m_nModalResult = -1;
    // The owner is disabled while the dialog is up, as a modal dialog does it.
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    // An owner that was already disabled, for example by an outer dialog, is left alone here and
    // is not enabled at the end either.
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    if (!CreateFromTemplate(*t, owner))
    {
        if (ownerWasEnabled)
            ::EnableWindow(owner, TRUE);
        m_bInModal = false;
        return -1;
    }
    // A dialog ended from OnInitDialog is not shown at all.
    if (!m_bEnded)
        ShowWindow(SW_SHOW);
    for (int round = 0; !m_bEnded && m_hWnd && round < kMaxRounds; ++round)
    {
        platform::PumpMessages();
        // The pumped messages may have ended or destroyed the dialog, so no answer is asked for
        // then.
        if (m_bEnded || !m_hWnd)
            break;
        // The request is built anew in each round, because the handlers may have changed captions,
        // styles or controls since the last one.
        platform::DialogRequest request;
        request.owner = owner;
        request.dialog = m_hWnd;
        int n = GetWindowTextLength();
        // One byte more than the text leaves room for the terminator, which the resize drops
        // again: a caption of 5 characters is read into 6 bytes.
        std::string caption(static_cast<size_t>(n) + 1, '\0');
        GetWindowText(caption.data(), n + 1);
        caption.resize(static_cast<size_t>(n));
        request.caption = caption;
        request.templateId = m_nIDTemplate;
        // Walks the direct children. Their rectangles come in screen coordinates and are turned
        // into client coordinates of the dialog.
        for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        {
            platform::DialogControl control;
            char buf[256];
            ::GetClassNameA(c, buf, sizeof(buf));
            control.className = buf;
            int len = ::GetWindowTextLengthA(c);
            std::string text(static_cast<size_t>(len) + 1, '\0');
            ::GetWindowTextA(c, text.data(), len + 1);
            text.resize(static_cast<size_t>(len));
            control.text = text;
            control.id = ::GetDlgCtrlID(c);
            control.style = static_cast<DWORD>(::GetWindowLongPtrA(c, GWL_STYLE));
            ::GetWindowRect(c, &control.rect);
            ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&control.rect.left));
            ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&control.rect.right));
            request.controls.push_back(control);
        }
        int pressed = platform::CurrentDesktop().Dialog(request);
        if (pressed <= 0)
            pressed = IDCANCEL;
        if (!m_hWnd)
            break;
        HWND button = ::GetDlgItem(m_hWnd, pressed);
        // Sent rather than posted, so the handler has finished when the loop tests m_bEnded. A
        // handler that does not end the dialog leads to another round. The button handle may be
        // null, as for Esc in a dialog without a Cancel button.
        SendMessage(WM_COMMAND, MAKEWPARAM(pressed, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
    if (!m_bEnded)
        m_nModalResult = IDCANCEL; // still up after every answer: closed as cancelled
    // The owner is enabled before the dialog disappears. A disabled owner could not take the
    // activation, and another window would come to the front.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (m_hWnd)
    {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    if (owner && ::IsWindow(owner))
        ::SetActiveWindow(owner);
    m_bInModal = false;
    return m_nModalResult;
}

INT_PTR CDialog::DoModal()
{
    return RunModal();
}

// In a modal run this just records the result. RunModal destroys the window later, so the calling
// handler can go on using it.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    // A modeless dialog ends by going away.
    if (!m_bInModal && m_hWnd)
        DestroyWindow();
}

// FALSE moves data from the members to the controls, TRUE from the controls to the members. The
// transfer itself is up to a DoDataExchange override.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}
