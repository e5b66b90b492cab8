// Replacing text in the Word document of the working copy: Word's find-and-replace changes
// one whole-word occurrence at a time, searching from where the document was opened.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "platform/win/codepage.h"
#include "word/WordDocumentCalls.h"
#include "word/WordErrorLog.h"

namespace
{
// Whether the text converts to Unicode unchanged: no double-byte character cut after its lead
// byte, no byte the code page does not know. Word would be asked for something else otherwise.
bool IsWholeCodePageText(const char* text)
{
    return text[0] == '\0' ||
           MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0) > 0;
}
} // namespace

BOOL CQuillaretCtrl::ReplaceRtfCode(LPCTSTR source, LPCTSTR target)
{
    LogInfo("ReplaceRtfCode - in");
    LogInfoFormat("ReplaceRtfCode - source: %s | Target: %s", source != nullptr ? source : "",
                  target != nullptr ? target : "");
    BOOL bResult = ReplaceText(source, target);
    LogInfo("ReplaceRtfCode - out");
    return bResult;
}

BOOL CQuillaretCtrl::ReplaceText(LPCTSTR source, LPCTSTR target)
{
    const char* pszSource = source != nullptr ? source : "";
    const char* pszTarget = target != nullptr ? target : "";
    LogInfo("ReplaceText - in");
    LogInfoFormat("ReplaceText - source: %s | Target: %s", pszSource, pszTarget);
    BOOL bResult = FALSE;
    // Word is asked only for a real search: an empty source would find nothing to replace,
    // and a broken character would become another text on its way to Word.
    if (pszSource[0] == '\0')
        LogInfo("ReplaceText - the source text is empty; nothing is replaced.");
    else if (!IsWholeCodePageText(pszSource))
        LogInfo("ReplaceText - the source text holds a broken double-byte character; nothing is "
                "replaced.");
    else if (!IsWholeCodePageText(pszTarget))
        LogInfo("ReplaceText - the target text holds a broken double-byte character; nothing is "
                "replaced.");
    else
        RunWordSteps("ReplaceText",
                     [&]
                     {
                         m_wordSelection.SetRange(m_nWordSelStart, m_nWordSelEnd);
                         bResult = ReplaceFirstWholeWord(m_wordFind, pszSource, pszTarget);
                     });
    LogInfo(platform::Utf8ToAnsi(bResult ? "ReplaceText - out / 텍스트 변경 성공"
                                         : "ReplaceText - out / 텍스트 변경 실패")
                .c_str());
    return bResult;
}
