// CQuillaretCtrl: construction, the member and event tables, property exchange, the property
// notifications, the window handlers and the editor window's creation.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "control/QuillaretIds.h"
#include "editor/DocEdit.h"
#include "progress/ProgressWnd.h"
#include "module/CQuillaretApp.h"
#include "module/QuillaretResources.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CRect.h"
#include "platform/win/codepage.h"
#include "word/WordErrorLog.h"

#include <algorithm>
#include <climits>

// The persisted properties' defaults, for the constructor and the property exchange alike.
// The default face "굴림" (Gulim) is kept in UTF-8 here and held in the ANSI code page.
static const char* const kDefaultFontNameUtf8 = "굴림";
static const LONG kDefaultFontSize = 9;
static const OLE_COLOR kDefaultFontColor = 0xFF0000;
static const short kDefaultFrameStyle = 0;
static const BOOL kDefaultScrollEnabled = TRUE;
static const BOOL kDefaultRtfMode = TRUE;
static const BOOL kDefaultReadOnly = FALSE;
static const DWORD kPropSetVersion = 0x00010000; // 1.0

// Converts on each call, so the result depends on the ANSI code page in force at that moment. A
// name compared with it or stored from it is in that code page, not in UTF-8.
static CString DefaultFontName()
{
    return CString(platform::Utf8ToAnsi(kDefaultFontNameUtf8).c_str());
}

// ---- Tables -----------------------------------------------------------------------------------

// clang-format off
BEGIN_DISPATCH_MAP(CQuillaretCtrl)
    DispNotify<&CQuillaretCtrl::m_fontSize, &CQuillaretCtrl::OnFontSizeChanged>(
        dispidFontSize, "FontSize", VT_I4, nullptr, "OnFontSizeChanged"),
    DispNotify<&CQuillaretCtrl::m_scrollEnabled, &CQuillaretCtrl::OnScrollEnabledChanged>(
        dispidScrollEnabled, "ScrollEnabled", VT_BOOL, nullptr, "OnScrollEnabledChanged"),
    DispNotify<&CQuillaretCtrl::m_frameStyle, &CQuillaretCtrl::OnFrameStyleChanged>(
        dispidFrameStyle, "FrameStyle", VT_I2, nullptr, "OnFrameStyleChanged"),
    DispNotify<&CQuillaretCtrl::m_fontColor, &CQuillaretCtrl::OnFontColorChanged>(
        dispidFontColor, "FontColor", VT_I4, "OLE_COLOR", "OnFontColorChanged"),
    DispNotify<&CQuillaretCtrl::m_rtfMode, &CQuillaretCtrl::OnRtfModeChanged>(
        dispidRtfMode, "RtfMode", VT_BOOL, nullptr, "OnRtfModeChanged"),
    DispNotify<&CQuillaretCtrl::m_fontName, &CQuillaretCtrl::OnFontNameChanged>(
        dispidFontName, "FontName", VT_BSTR, nullptr, "OnFontNameChanged"),
    DispGetPut<&CQuillaretCtrl::GetTextRtf, &CQuillaretCtrl::SetTextRtf>(
        dispidTextRtf, "TextRtf", VT_BSTR),
    DispGetPut<&CQuillaretCtrl::GetReadOnly, &CQuillaretCtrl::SetReadOnly>(
        dispidReadOnly, "ReadOnly", VT_BOOL),
    DispMethod<&CQuillaretCtrl::OpenRtfFile>(dispidOpenRtfFile, "OpenRtfFile", VT_BOOL, {{"FileName", VT_BSTR}}),
    DispMethod<&CQuillaretCtrl::Print>(dispidPrint, "Print", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::Clear>(dispidClear, "Clear", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::SetString>(dispidSetString, "SetString", VT_EMPTY, {{"string", VT_BSTR}}),
    DispMethod<&CQuillaretCtrl::Copy>(dispidCopy, "Copy", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::Paste>(dispidPaste, "Paste", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::Cut>(dispidCut, "Cut", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::SaveRtfFile>(dispidSaveRtfFile, "SaveRtfFile", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::GetString>(dispidGetString, "GetString", VT_BSTR),
    DispMethod<&CQuillaretCtrl::GetLineString>(dispidGetLineString, "GetLineString", VT_BSTR, {{"nLine", VT_I2}}),
    DispMethod<&CQuillaretCtrl::GetLineCount>(dispidGetLineCount, "GetLineCount", VT_I2),
    DispMethod<&CQuillaretCtrl::SetFocus>(dispidSetFocus, "SetFocus", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::Replace>(dispidReplace, "Replace", VT_BOOL, {{"source", VT_BSTR}, {"target", VT_BSTR}}),
    DispMethod<&CQuillaretCtrl::ReplaceRtfCode>(dispidReplaceRtfCode, "ReplaceRtfCode", VT_BOOL, {{"source", VT_BSTR}, {"target", VT_BSTR}}),
    DispMethod<&CQuillaretCtrl::ModifyWithWord>(dispidModifyWithWord, "ModifyWithWord", VT_EMPTY, {{"FileName", VT_BSTR}}),
    DispMethod<&CQuillaretCtrl::GetFileName>(dispidGetFileName, "GetFileName", VT_BSTR),
    DispMethod<&CQuillaretCtrl::SaveRtfFileAs>(dispidSaveRtfFileAs, "SaveRtfFileAs", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::Reload>(dispidReload, "Reload", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::OpenProgressBar>(dispidOpenProgressBar, "OpenProgressBar", VT_EMPTY, {{"nMax", VT_I2}}),
    DispMethod<&CQuillaretCtrl::CloseProgressBar>(dispidCloseProgressBar, "CloseProgressBar", VT_EMPTY),
    DispStockFont(),
    DispMethod<&CQuillaretCtrl::Refresh>(DISPID_REFRESH, "Refresh", VT_EMPTY),
    DispMethod<&CQuillaretCtrl::AboutBox>(DISPID_ABOUTBOX, "AboutBox", VT_EMPTY),
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQuillaretCtrl)
    {eventidFocused, "Focused", {}},
END_EVENT_MAP()

BEGIN_INTERFACE_MAP(CQuillaretCtrl)
    INTERFACE_PART(CQuillaretCtrl, IID_IObjectSafety, m_xObjectSafety)
END_INTERFACE_MAP()

// The Properties verb (AFX_IDS_VERB_PROPERTIES) reaches COleControl::OnProperties through the
// framework's IOleObject::DoVerb, which shows the property frame with the page listed below.
BEGIN_MESSAGE_MAP(CQuillaretCtrl, COleControl)
    ON_WM_SETFOCUS()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()
// clang-format on

const DispatchTable* QuillaretDispatchTable()
{
    return CQuillaretCtrl::ClassDispatchMap();
}

const EventTable* QuillaretEventTable()
{
    return CQuillaretCtrl::ClassEventMap();
}

// ---- Identity -----------------------------------------------------------------------------------

const GUID CQuillaretCtrl::guid = CLSID_Quillaret;
CQuillaretCtrl::CQuillaretCtrlFactory CQuillaretCtrl::factory(CLSID_Quillaret,
                                                              &AfxCreateObject<CQuillaretCtrl>,
                                                              FALSE, QUILLARET_CTRL_PROGID);

// Answers from the constant and touches no member, so it works in any state of the control. A null
// pointer is refused before the write.
HRESULT CQuillaretCtrl::GetClassID(LPCLSID pclsid)
{
    if (pclsid == nullptr)
        return E_POINTER;
    *pclsid = CLSID_Quillaret;
    return S_OK;
}

IMPLEMENT_OLETYPELIB(CQuillaretCtrl, LIBID_QUILLARETLib, kQuillaretLibMajor, kQuillaretLibMinor)
IMPLEMENT_OLECTLTYPE(CQuillaretCtrl, IDS_QUILLARET, kQuillaretMiscStatus)

// clang-format off
BEGIN_PROPPAGEIDS(CQuillaretCtrl, 1)
    PROPPAGEID(CLSID_QuillaretPropPage)
END_PROPPAGEIDS(CQuillaretCtrl)
// clang-format on

// ---- Construction ------------------------------------------------------------------------------

CQuillaretCtrl::CQuillaretCtrl()
    : m_xObjectSafety(this), m_pEdit(nullptr), m_pApp(static_cast<CQuillaretApp*>(AfxGetApp())),
      m_nHostProgressStep(0), m_bHostProgress(FALSE), m_rcEdit{}, m_bReadOnly(kDefaultReadOnly),
      m_bReadOnlySet(kDefaultReadOnly), m_dwEditStyle(0), m_bRtfModeApplied(kDefaultRtfMode),
      m_bScrollApplied(kDefaultScrollEnabled),
      m_pRawRtf(nullptr), m_pProgressWnd(nullptr), m_nWordSelStart(0), m_nWordSelEnd(0),
      m_bOwnWord(FALSE), m_fontSize(kDefaultFontSize), m_scrollEnabled(kDefaultScrollEnabled),
      m_frameStyle(kDefaultFrameStyle), m_fontColor(kDefaultFontColor), m_rtfMode(kDefaultRtfMode),
      m_fontName(DefaultFontName())
{
    InitializeIIDs(&IID__DQuillaret, &IID__DQuillaretEvents);
    m_pEdit = new CDocEdit(this);
    LogInfo("CQuillaretCtrl constructed");
}

CQuillaretCtrl::~CQuillaretCtrl()
{
    // The editor normally goes with the window (OnDestroy); a control that never had a window
    // still owns the window-less editor object made by the constructor.
    DeleteEditor();
    delete[] m_pRawRtf;
    m_pRawRtf = nullptr;
    // A host batch that was never closed leaves its window with the control.
    delete m_pProgressWnd;
    m_pProgressWnd = nullptr;
}

// ---- Persistence
// ----------------------------------------------------------------------------------

void CQuillaretCtrl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, kPropSetVersion, TRUE);
    COleControl::DoPropExchange(pPX);
    PX_String(pPX, "FontName", m_fontName, DefaultFontName());
    PX_Long(pPX, "FontSize", m_fontSize, kDefaultFontSize);
    PX_Color(pPX, "FontColor", m_fontColor, kDefaultFontColor);
    PX_Short(pPX, "FrameStyle", m_frameStyle, kDefaultFrameStyle);
    PX_Bool(pPX, "ScrollEnabled", m_scrollEnabled, kDefaultScrollEnabled);
    PX_Bool(pPX, "RtfMode", m_rtfMode, kDefaultRtfMode);
    PX_Bool(pPX, "ReadOnly", m_bReadOnly, kDefaultReadOnly);
}

void CQuillaretCtrl::OnResetState()
{
    // The base class resets by running DoPropExchange with the defaults, so a property listed
    // there is reset without any code here.
    COleControl::OnResetState();
}

// ---- Default character format -----------------------------------------------------------------

void CQuillaretCtrl::ApplyDefaultCharFormat(BOOL bApply)
{
    // Does nothing without an editor; CreateEditorWindow calls this again once there is a window
    // to receive the format.
    if (!bApply || m_pEdit == nullptr)
        return;
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof(CHARFORMAT2);
    // Only size, colour and face are marked as valid. The offset, character set and pitch set
    // below are outside the mask, so the editor ignores them.
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    // With CFM_COLOR in the mask, this bit would select the system's text colour and make
    // crTextColor ineffective.
    cf.dwEffects &= ~CFE_AUTOCOLOR;
    // yHeight is in twips, a twentieth of a point, so the FontSize property cannot be stored here
    // as it is.
    cf.yHeight = CharHeightFor(m_fontSize);
    cf.yOffset = 0;
    cf.crTextColor = 0;
    cf.bCharSet = 0;
    cf.bPitchAndFamily = 0;
    FaceNameFor(m_fontName, cf.szFaceName);
    m_pEdit->SetDefaultCharFormat(cf);
}

// ---- Property notifications ---------------------------------------------------------------------

void CQuillaretCtrl::OnFontSizeChanged()
{
    // The new value is already in m_fontSize when this runs. The format is changed on the existing
    // editor, so unlike a frame or scroll change it needs no new window.
    ApplyDefaultCharFormat(TRUE);
    SetModifiedFlag(TRUE);
}

void CQuillaretCtrl::OnFontNameChanged()
{
    ApplyDefaultCharFormat(TRUE);
    SetModifiedFlag(TRUE);
}

void CQuillaretCtrl::OnFontColorChanged()
{
    // Stored and persisted only: unformatted text stays black (ApplyDefaultCharFormat).
    SetModifiedFlag(TRUE);
}

void CQuillaretCtrl::OnScrollEnabledChanged()
{
    // Must come before the call: OnFrameStyleChanged copies m_bScrollApplied back into
    // m_scrollEnabled. If the host sets FALSE while TRUE is applied, leaving this out would turn
    // the property back to TRUE and the change would be lost.
    m_bScrollApplied = m_scrollEnabled;
    OnFrameStyleChanged();
    SetModifiedFlag(TRUE);
}

void CQuillaretCtrl::OnFrameStyleChanged()
{
    // The applied copies win over the public members here, so a rebuild for the frame keeps the
    // scroll, RTF and read-only state last put into effect.
    m_scrollEnabled = m_bScrollApplied;
    m_rtfMode = m_bRtfModeApplied;
    m_bReadOnly = m_bReadOnlySet;
    DWORD style = EditStyleFor(m_bScrollApplied, m_frameStyle, EditCreation::Recreation);

    // Deleting leaves m_pEdit null, so an editor that had a window always reaches RecreateEditor
    // below and gets the new style.
    if (EditorHasWindow())
        DeleteEditor();
    // A window-less editor is kept while the control has no window (OnCreate makes its window
    // later); once the control has one, an editor that could not get a window is made again.
    if (m_pEdit == nullptr || (GetSafeHwnd() != nullptr && !EditorHasWindow()))
        RecreateEditor(style, m_rtfMode);

    // Read-only is a state of the edit window and went with the old one, so the new editor has to
    // be told again.
    if (m_bReadOnly == 1)
        SetReadOnly(TRUE);
    InvalidateControl(nullptr, TRUE);
    SetModifiedFlag(TRUE);
}

void CQuillaretCtrl::OnRtfModeChanged()
{
    // The old editor goes whether or not it has a window, so that none is left behind.
    DeleteEditor();
    m_scrollEnabled = TRUE;
    // m_dwEditStyle is the style OnCreate recorded. Before that it is 0, which does no harm:
    // without a control window RecreateEditor returns before it uses the style.
    RecreateEditor(m_dwEditStyle, m_rtfMode);

    if (m_bReadOnly == 1)
        SetReadOnly(TRUE);
    InvalidateControl(nullptr, TRUE);
    // Records the mode as applied. Without this, the next OnFrameStyleChanged would copy the
    // earlier mode back into m_rtfMode and build an editor of the wrong kind.
    m_bRtfModeApplied = m_rtfMode;
    SetModifiedFlag(TRUE);
}

// Replaces the editor object in every case and leaves m_pEdit set, but makes a window only when
// the control has one. The style is used only in that second case, while the mode is kept on the
// object.
void CQuillaretCtrl::RecreateEditor(DWORD dwStyle, BOOL bRtfMode)
{
    DeleteEditor();
    m_pEdit = new CDocEdit(this);
    m_pEdit->m_bRtfMode = bRtfMode;
    if (GetSafeHwnd() == nullptr)
        return; // the window comes with the control's (OnCreate)
    // Reads the control's present size, which is how a resize reaches the editor. A control
    // created at 300 by 200 and enlarged to 400 by 300 keeps the smaller editor until a property
    // change leads here.
    GetClientRect(&m_rcEdit);
    // A failed creation leaves the window-less editor: the messages below have no target.
    m_pEdit->Create(dwStyle, m_rcEdit, this, kEditorChildId);
    // Sets the area the text is laid out in; the next call sets the size of the window itself.
    m_pEdit->SetRect(&m_rcEdit);
    m_pEdit->MoveWindow(&m_rcEdit, TRUE);
}

// The null afterwards is what the other members take as "no editor". It also makes repeated calls
// harmless, as when OnDestroy and then the destructor both come here.
void CQuillaretCtrl::DeleteEditor()
{
    delete m_pEdit;
    m_pEdit = nullptr;
}

// Separates a usable editor from the two other states, no object at all and an object whose window
// is not made yet or could not be made.
BOOL CQuillaretCtrl::EditorHasWindow() const
{
    return m_pEdit != nullptr && m_pEdit->GetSafeHwnd() != nullptr;
}

// ---- ReadOnly
// --------------------------------------------------------------------------------------

BOOL CQuillaretCtrl::GetReadOnly()
{
    // Reports what SetReadOnly last recorded and does not ask the edit window.
    return m_bReadOnlySet;
}

void CQuillaretCtrl::SetReadOnly(BOOL bNewValue)
{
    if (m_pEdit != nullptr)
        m_pEdit->SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bNewValue), 0);
    // Remembered even when there is no editor, so that OnFrameStyleChanged can carry the setting
    // over to the next one.
    m_bReadOnlySet = bNewValue;
    SetModifiedFlag(TRUE);
}

// ---- Window
// --------------------------------------------------------------------------------------

int CQuillaretCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 makes the creation of the window fail. The editor has not been touched at this
    // point.
    if (COleControl::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Has to precede CreateEditorWindow, which places the editor by m_rcEdit and does not measure
    // the client area itself.
    GetClientRect(&m_rcEdit);
    DWORD style = EditStyleFor(m_scrollEnabled, m_frameStyle, EditCreation::First);
    m_dwEditStyle = style;
    CreateEditorWindow(style);
    // The control becomes active in place only with an editor window to work in. If that window
    // failed, the control's own creation still succeeds and the members fall back on their tests.
    if (EditorHasWindow())
        OnActivateInPlace(TRUE, nullptr);
    return 0;
}

// Gives a window to the editor object the constructor made, or to a new one if that is gone or
// already has a window. The rest of the setup runs only after a successful creation, since it
// sends messages to the window and reads its layout.
void CQuillaretCtrl::CreateEditorWindow(DWORD dwStyle)
{
    // After a destroyed window (OnDestroy deleted the editor) the control is shown again with a
    // new editor object.
    if (m_pEdit == nullptr || EditorHasWindow())
    {
        DeleteEditor();
        m_pEdit = new CDocEdit(this);
    }
    // Set before Create, as in RecreateEditor, so that the object already knows its mode while its
    // window is being made.
    m_pEdit->m_bRtfMode = m_rtfMode;
    BOOL created = m_pEdit->Create(dwStyle, m_rcEdit, this, kEditorChildId);
    m_pEdit->SendMessage(EM_AUTOURLDETECT, TRUE, 0);
    if (!created || !EditorHasWindow())
        return;

    // Starts the undo history here, so the user cannot undo back into the setup of the window.
    m_pEdit->SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
    m_pEdit->m_bScrollEnabled = m_scrollEnabled;
    ApplyDefaultCharFormat(TRUE);
    // Text that cannot scroll must fit the visible area, so the number of lines is capped. The cap
    // comes from the bottom of the formatting rectangle and the font size, and the rectangle can
    // be read only once the window exists.
    if (!m_scrollEnabled)
    {
        RECT rc{};
        m_pEdit->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
        m_pEdit->m_nMaxLines = LineCapFor(rc.bottom, m_fontSize);
    }
}

void CQuillaretCtrl::OnSetFocus(CWnd* pOldWnd)
{
    COleControl::OnSetFocus(pOldWnd);
}

void CQuillaretCtrl::OnSize(UINT nType, int cx, int cy)
{
    // The editor keeps the size it was made with; only a re-creation takes the new one.
    COleControl::OnSize(nType, cx, cy);
}

BOOL CQuillaretCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Modifier keys are not looked at, so Shift+Tab also types a tab.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
    {
        // The Tab key types a tab instead of moving the focus out of the control.
        if (m_pEdit != nullptr)
        {
            CHARRANGE cr{};
            // The selection is read and set back unchanged, then replaced by the tab. Selected
            // text is therefore overwritten, and with an empty selection the tab goes in at the
            // caret. TRUE lets the user undo it.
            m_pEdit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
            m_pEdit->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
            m_pEdit->SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\t"));
        }
        // TRUE marks the message as handled, so it is not dispatched. This holds without an editor
        // too: the key is then swallowed and the focus stays.
        return TRUE;
    }
    // The call names CWnd, so key handling that COleControl adds at this point is passed over.
    return CWnd::PreTranslateMessage(pMsg);
}

void CQuillaretCtrl::OnDraw(CDC*, const CRect&, const CRect&)
{
    // Nothing to draw: the editor window covers the client area.
}

// ---- Text and clipboard members
// ------------------------------------------------------------------

void CQuillaretCtrl::SetString(LPCTSTR string)
{
    // A null string empties the editor, the same as an empty one.
    if (m_pEdit != nullptr)
        m_pEdit->SetWindowText(string != nullptr ? string : "");
}

// The caller receives a new BSTR and has to free it. Without an editor it is an empty string, so a
// caller cannot tell that case from an empty document.
BSTR CQuillaretCtrl::GetString()
{
    CString text;
    if (m_pEdit != nullptr)
        m_pEdit->GetWindowText(text);
    return text.AllocSysString();
}

BSTR CQuillaretCtrl::GetLineString(short nLine)
{
    CString text;
    if (m_pEdit != nullptr)
        text = m_pEdit->GetLogicalLine(nLine);
    return text.AllocSysString();
}

short CQuillaretCtrl::GetLineCount()
{
    if (m_pEdit == nullptr)
        return 0;
    // This message counts rows as displayed: a paragraph wrapped over four rows adds four.
    // CountHardLineEnds takes that total and works out how many lines end in a real break.
    // Uncapped, a count of 40000 would come back as -25536 and 70000 as 4464.
    int lines = static_cast<int>(m_pEdit->SendMessage(EM_GETLINECOUNT, 0, 0));
    int hard = m_pEdit->CountHardLineEnds(lines);
    // The 16-bit result cannot hold more: a larger count reads as the largest, never wraps to
    // a negative or small number.
    return static_cast<short>(std::min(hard, static_cast<int>(SHRT_MAX)));
}

void CQuillaretCtrl::SetFocus()
{
    // The qualified name goes straight to the window's own SetFocus, past any version in a class
    // between. It needs a real window, so the pointer test used elsewhere is not enough.
    if (EditorHasWindow())
        m_pEdit->CWnd::SetFocus();
}

void CQuillaretCtrl::Copy()
{
    if (m_pEdit != nullptr)
        m_pEdit->OnEditCopy();
}

void CQuillaretCtrl::Paste()
{
    if (m_pEdit != nullptr)
        m_pEdit->OnEditPaste();
}

void CQuillaretCtrl::Cut()
{
    if (m_pEdit != nullptr)
        m_pEdit->OnEditCut();
}

BOOL CQuillaretCtrl::Replace(LPCTSTR source, LPCTSTR target)
{
    // An empty source matches nowhere to be replaced; TRUE as for every other outcome.
    if (m_pEdit == nullptr || source == nullptr || source[0] == '\0')
        return TRUE;
    LPCTSTR replacement = target != nullptr ? target : "";
    CHARRANGE sel{};
    m_pEdit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    const bool wholeText = sel.cpMin == sel.cpMax;
    const CHARRANGE range = wholeText ? CHARRANGE{0, -1} : sel;
    GETTEXTLENGTHEX lengthOf{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LONG startLength =
        wholeText ? static_cast<LONG>(m_pEdit->SendMessage(EM_GETTEXTLENGTHEX,
                                                           reinterpret_cast<WPARAM>(&lengthOf), 0))
                  : sel.cpMax - sel.cpMin;

    // Each search covers the whole range again, so that an occurrence a replacement makes
    // (ab -> b in "aab") is replaced too. The find (case-sensitive, no FR_DOWN) reports the last
    // occurrence in the range; as no occurrence starts after it, the next one ends at most one
    // character short of a source past the inserted text, and the search of the whole text can
    // stop there.
    FINDTEXTEX ft{};
    ft.chrg = range;
    ft.lpstrText = source;
    bool searchOn = false;
    LONG replaced = 0;
    for (;;)
    {
        if (m_pEdit->SendMessage(EM_FINDTEXTEX, FR_MATCHCASE, reinterpret_cast<LPARAM>(&ft)) < 0)
            break;
        const CHARRANGE match = ft.chrgText;
        m_pEdit->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&match));
        m_pEdit->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(replacement));
        CHARRANGE after{};
        m_pEdit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&after));
        // A replaced selection leaves the caret after the inserted text; a selection still
        // there means the editor took nothing (a target it cannot read), and the same
        // occurrence would be found for ever.
        if (after.cpMin != after.cpMax)
            break;
        const LONG sourceLength = match.cpMax - match.cpMin;
        if (++replaced == 1)
        {
            // A target that holds the source would be found again in every search: then each
            // search goes on below the occurrence just replaced, where the text has not moved.
            FINDTEXTEX inserted{};
            inserted.chrg = {match.cpMin, after.cpMax};
            inserted.lpstrText = source;
            searchOn = m_pEdit->SendMessage(EM_FINDTEXTEX, FR_MATCHCASE,
                                            reinterpret_cast<LPARAM>(&inserted)) >= 0;
        }
        if (searchOn)
        {
            ft.chrg.cpMax = match.cpMin;
            if (ft.chrg.cpMax <= ft.chrg.cpMin)
                break;
            continue;
        }
        // A longer target can also make occurrences without end (ab -> bbaa in "aab"): a
        // growing text gets at most one replacement per character it had at the start.
        if (after.cpMax - match.cpMin > sourceLength && replaced > startLength)
            break;
        ft.chrg = range;
        if (wholeText)
            ft.chrg.cpMax = after.cpMax + sourceLength - 1;
    }
    return TRUE;
}

void CQuillaretCtrl::Clear()
{
    SetString("");
    SetRTF(CString());
    OnResetState();
    m_strFileName.Empty();
    m_strRtf.Empty();
    if (m_pEdit != nullptr)
        m_pEdit->SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
    // The connection lets go of the document; Word keeps it open. The reference it held is
    // given back rather than kept for ever.
    RunWordSteps("Clear()",
                 [&]
                 {
                     if (LPDISPATCH pDoc = m_wordDoc.DetachDispatch())
                         pDoc->Release();
                 });
    ApplyDefaultCharFormat(TRUE);
}

BSTR CQuillaretCtrl::GetFileName()
{
    return m_strFileName.AllocSysString();
}

void CQuillaretCtrl::AboutBox()
{
    CDialog dlgAbout(IDD_ABOUTBOX_QUILLARET);
    // Returns only when the user closes the dialog, so the calling script waits until then.
    dlgAbout.DoModal();
}

// ---- Members built by the document, Word and progress parts ------------------------------------

void CQuillaretCtrl::NotBuilt(const char*)
{
    // Throws, so control does not come back to the member that called. That is why those with a
    // result have no return statement; the caller gets E_NOTIMPL as an error.
    AfxThrowOleException(E_NOTIMPL);
}

// ---- IObjectSafety
// ---------------------------------------------------------------------------------

// The platform keeps one module state per process, so the methods need not select one.
HRESULT CQuillaretCtrl::XObjectSafety::GetInterfaceSafetyOptions(REFIID riid,
                                                                 DWORD* pdwSupportedOptions,
                                                                 DWORD* pdwEnabledOptions)
{
    if (pdwSupportedOptions == nullptr || pdwEnabledOptions == nullptr)
        return E_POINTER;
    void* pItf = nullptr;
    // Asks the control itself whether it has the interface, so the answer follows its interface
    // map without a second list here. A successful query adds a reference, which must be released
    // at once or the control would never be destroyed.
    HRESULT hr = m_pOwner->ExternalQueryInterface(riid, &pItf);
    if (SUCCEEDED(hr) && pItf != nullptr)
        static_cast<IUnknown*>(pItf)->Release();
    *pdwSupportedOptions = kQuillaretSafetyOptions;
    *pdwEnabledOptions = kQuillaretSafetyOptions;
    // The result of the query is the answer: for an interface the control lacks the caller gets
    // its failure code, although both option values have been filled in. They count only on
    // success.
    return hr;
}

HRESULT CQuillaretCtrl::XObjectSafety::SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                                 DWORD dwEnabledOptions)
{
    void* pItf = nullptr;
    // The same probe as in GetInterfaceSafetyOptions, but every failure is reported as
    // E_NOINTERFACE.
    HRESULT hr = m_pOwner->ExternalQueryInterface(riid, &pItf);
    if (FAILED(hr) || pItf == nullptr)
        return E_NOINTERFACE;
    static_cast<IUnknown*>(pItf)->Release();
    // Options can be confirmed as enabled, never switched off.
    if ((dwOptionSetMask & ~kQuillaretSafetyOptions) != 0)
        return E_FAIL;
    // Each option named in the mask must also be set in the enabled bits. With mask 3 and enabled
    // 1, the result 1 differs from 3 and the call fails; with mask 1 and enabled 3 it passes,
    // since bits outside the mask are ignored. An empty mask passes both tests.
    if ((dwOptionSetMask & dwEnabledOptions) != dwOptionSetMask)
        return E_FAIL;
    // Nothing is stored: the options are constant, so a successful call only confirms what
    // GetInterfaceSafetyOptions reports.
    return S_OK;
}
