// CQuillaretCtrl: the Quillaret ActiveX control, its member and event tables, persistent
// properties, the editor window it owns and the safety declaration it gives script hosts.
#pragma once

#include "control/EditorSettings.h"
#include "platform/mfc/COleControl.h"
#include "platform/mfc/COleDispatchDriver.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/CString.h"
#include "word/WordOperations.h"

class CDocEdit;
class CStdioFile;
class CFileException;
class CProgressWnd;
class CQuillaretApp;

// DISPIDs of _DQuillaret, in the order of its table.
enum QuillaretDispid : DISPID
{
    dispidFontSize = 1,
    dispidScrollEnabled = 2,
    dispidFrameStyle = 3,
    dispidFontColor = 4,
    dispidRtfMode = 5,
    dispidFontName = 6,
    dispidTextRtf = 7,
    dispidReadOnly = 8,
    dispidOpenRtfFile = 9,
    dispidPrint = 10,
    dispidClear = 11,
    dispidSetString = 12,
    dispidCopy = 13,
    dispidPaste = 14,
    dispidCut = 15,
    dispidSaveRtfFile = 16,
    dispidGetString = 17,
    dispidGetLineString = 18,
    dispidGetLineCount = 19,
    dispidSetFocus = 20,
    dispidReplace = 21,
    dispidReplaceRtfCode = 22,
    dispidModifyWithWord = 23,
    dispidGetFileName = 24,
    dispidSaveRtfFileAs = 25,
    dispidReload = 26,
    dispidOpenProgressBar = 27,
    dispidCloseProgressBar = 28,
};

// Child id of the editor window inside the control's window.
inline constexpr UINT kEditorChildId = 1;

// The miscellaneous status the control registers and reports: OLEMISC_ACTIVATEWHENVISIBLE |
// OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
// OLEMISC_RECOMPOSEONRESIZE.
inline constexpr DWORD kQuillaretMiscStatus = 0x20191;

// The two safety options the control declares for every interface it has.
inline constexpr DWORD kQuillaretSafetyOptions = 3;

class CQuillaretCtrl : public COleControl
{
public:
    CQuillaretCtrl();
    ~CQuillaretCtrl() override;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_OLECREATE_EX(CQuillaretCtrl)
    DECLARE_OLETYPELIB(CQuillaretCtrl)
    DECLARE_OLECTLTYPE(CQuillaretCtrl)
    DECLARE_PROPPAGEIDS(CQuillaretCtrl)

    // ---- Framework overrides -----------------------------------------------------------------
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnResetState() override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

    // ---- Properties and their notifications ---------------------------------------------------
    void OnFontSizeChanged();
    void OnScrollEnabledChanged();
    void OnFrameStyleChanged();
    void OnFontColorChanged();
    void OnRtfModeChanged();
    void OnFontNameChanged();
    BSTR GetTextRtf();
    // Takes the whole BSTR, NUL characters included, so that no part of the text is lost.
    void SetTextRtf(BSTR newValue);
    BOOL GetReadOnly();
    void SetReadOnly(BOOL bNewValue);

    // ---- Methods --------------------------------------------------------------------------------
    BOOL OpenRtfFile(LPCTSTR FileName);
    void Print();
    void Clear();
    void SetString(LPCTSTR string);
    void Copy();
    void Paste();
    void Cut();
    void SaveRtfFile();
    BSTR GetString();
    BSTR GetLineString(short nLine);
    short GetLineCount();
    void SetFocus();
    BOOL Replace(LPCTSTR source, LPCTSTR target);
    BOOL ReplaceRtfCode(LPCTSTR source, LPCTSTR target);
    void ModifyWithWord(LPCTSTR FileName);
    BSTR GetFileName();
    void SaveRtfFileAs();
    void Reload();
    void OpenProgressBar(short nMax);
    void CloseProgressBar();
    void Refresh();
    void AboutBox();

    // ---- Operations the other parts of the control use ---------------------------------------
    // With bApply, makes the FontName / FontSize format (black, no effects) the editor's
    // default character format; with FALSE nothing changes.
    void ApplyDefaultCharFormat(BOOL bApply);
    // Creates and initialises the editor window in m_rcEdit with the given style.
    void CreateEditorWindow(DWORD dwStyle);

    // ---- The control's Word and the repair conversion --------------------------------------
    // Finds the control's own hidden Word among the running instances, or starts one, and
    // marks it; TRUE when m_wordApp holds such a Word.
    BOOL CreateWordApp();
    // Opens the file in the control's Word and keeps its selection and find objects.
    void OpenWord(LPCTSTR lpszFileName);
    // Deletes every file directly in the folder; folders and failures are left alone.
    void ClearWorkingFolder(LPCTSTR lpszFolder);
    // Has a Word of its own open the source and save it as the target, under the checkpoints
    // of m_pProgressWnd; TRUE only when all of it succeeded and nobody cancelled.
    BOOL SaveAsWithWord(LPCTSTR lpszSource, LPCTSTR lpszTarget);

    // ---- Printing and replacing in the control's Word document --------------------------------
    // Prints the Word document (saved first when Word holds unsaved changes) after the host
    // batch's checkpoint; FALSE only when the host's batch was cancelled.
    BOOL PrintWithWord();
    // Replaces the first whole-word, case-sensitive occurrence of source after the start of the
    // document with target in the Word document; TRUE when one was replaced. A source that is
    // empty, or either text holding a broken double-byte character, replaces nothing.
    BOOL ReplaceText(LPCTSTR source, LPCTSTR target);

    // ---- The host's progress batch ---------------------------------------------------------
    // The checkpoint of a batch document: while the host's batch window exists, FALSE (after
    // telling the user) when it was cancelled, else the bar steps and the queue is pumped.
    // TRUE outside a batch. bShow shows the window first.
    BOOL HostProgressCheckpoint(BOOL bShow);
    // ---- Document files: the invalid-byte scan, working copies, reading, file errors ---------
    // TRUE when the text holds no byte that the editor cannot take unchanged; logs the value of
    // the first invalid byte.
    BOOL IsValidRtfDoc(const CString& strRtf);
    // Writes the text to a new time-stamped working copy in the working folder, which becomes
    // m_strFileName when m_strRtf is not empty. FALSE, after the file error's message, when the
    // copy cannot be created.
    BOOL CreateBackupDoc(const CString& strRtf);
    // The path of a new working copy, named by the local time to the millisecond and created
    // empty so that no other copy takes the name; a name already taken moves on by one
    // millisecond. FALSE when the name does not fit in MAX_PATH (strPath then holds it whole).
    BOOL MakeWorkingCopyPath(CString& strPath);
    // Creates a new working copy (MakeWorkingCopyPath) and opens it for writing as text, sharing
    // it with every other opener. FALSE, with the file error, when it cannot.
    BOOL OpenNewWorkingCopy(CStdioFile& file, CString& strPath, CFileException& error);
    // Reads a file, with text-mode translation, into m_pRawRtf (zero-terminated) and its text
    // up to the first zero byte into strRtf. FALSE, after the file error's message, when it
    // cannot be opened; strRtf and m_pRawRtf are then unchanged.
    BOOL ReadRtfFile(LPCTSTR lpszPath, CString& strRtf);
    // Shows the user the message for the cause of a file error (the missing-file and
    // bad-path messages name FileName) and logs the call.
    void GetFileObjectError(const CFileException& e, LPCTSTR FileName);

    // ---- Loading a document into the editor ------------------------------------------------
    // Streams the RTF text into the editor window (EM_STREAMIN, SF_RTF), replacing its content.
    void SetRTF(const CString& strRtf);
    // Stream-in callbacks: over a StringStreamSource (document/LoadingSteps.h), and over a
    // readable CFile.
    static DWORD CALLBACK EditStreamInString(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb,
                                             LONG* pcb);
    static DWORD CALLBACK EditStreamInFile(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
    // Deletes the progress window (its window goes with it) and forgets it.
    void DestroyProgressWnd();
    // OpenRtfFile's steps: the previous document saved and closed in Word when Word says it
    // came from a document server; m_strRtf checked and, when it holds invalid bytes, the
    // source repaired through Word under the classic progress window showing the message
    // (FALSE when the repair fails); the raw buffer streamed into the editor and the working
    // copy opened in Word.
    void CloseWordDocumentBeforeOpening();
    BOOL CheckAndRepairDocument(LPCTSTR lpszSource, LPCTSTR lpszMessage);
    void DisplayRawRtf();

    // ---- Edit in Word, reload and refresh ---------------------------------------------------
    // Saves the Word document under the path, reads that file and shows it in the editor in
    // place of what it showed (the body of Refresh).
    void RefreshFromWord(LPCTSTR lpszPath);
    // TRUE when m_pRawRtf holds at least one byte of text.
    BOOL RawRtfHoldsText() const;
    // Streams m_pRawRtf, up to its terminating zero, into the editor window in the format
    // (replacing its whole content), then frees it.
    void StreamRawRtfIn(UINT nFormat);

    // ---- Fields, in order
    // ------------------------------------------------------------------------
    class XObjectSafety : public NestedInterface<IObjectSafety>
    {
    public:
        explicit XObjectSafety(CQuillaretCtrl* owner) : NestedInterface(owner) {}
        HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                                            DWORD* pdwEnabledOptions) override;
        HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                            DWORD dwEnabledOptions) override;
    } m_xObjectSafety;

    CDocEdit* m_pEdit;
    CQuillaretApp* m_pApp;
    int m_nHostProgressStep;
    BOOL m_bHostProgress;
    RECT m_rcEdit;
    BOOL m_bReadOnly;
    BOOL m_bReadOnlySet;
    DWORD m_dwEditStyle;
    BOOL m_bRtfModeApplied;
    BOOL m_bScrollApplied;
    CString m_strRtf;
    CString m_strFileName;
    CString m_strUrl;
    BYTE* m_pRawRtf;
    CProgressWnd* m_pProgressWnd;
    Application m_wordApp;
    Documents m_wordDocs;
    Document m_wordDoc;
    Selection m_wordSelection;
    Find m_wordFind;
    LONG m_nWordSelStart;
    LONG m_nWordSelEnd;
    BOOL m_bOwnWord;
    LONG m_fontSize;
    BOOL m_scrollEnabled;
    short m_frameStyle;
    OLE_COLOR m_fontColor;
    BOOL m_rtfMode;
    CString m_fontName;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // A new editor object owned by this control, in the RtfMode given, with its window made in
    // the current client rectangle with the given style (when the control has a window).
    void RecreateEditor(DWORD dwStyle, BOOL bRtfMode);
    void DeleteEditor();
    BOOL EditorHasWindow() const;
    // Members whose behaviour is not built yet answer E_NOTIMPL through the exception path.
    [[noreturn]] void NotBuilt(const char* pszMember);
};

// The control's member table without an object (for the type library).
const DispatchTable* QuillaretDispatchTable();
const EventTable* QuillaretEventTable();
