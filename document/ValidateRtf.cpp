// CQuillaretCtrl: whether an RTF text can go into the editor unchanged.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/DocumentText.h"
#include "document/InvalidByteScan.h"

// Looks for the first byte FindInvalidRtfByte rejects, given the ANSI lead bytes, and leaves the
// text unchanged. SetTextRtf streams a text that passes as it is and sends one that fails through
// Word and back.
BOOL CQuillaretCtrl::IsValidRtfDoc(const CString& strRtf)
{
    LogInfo("IsValidRtfDoc - in");
    const std::string& text = strRtf.Str();
    if (std::optional<size_t> at = document::FindInvalidRtfByte(text, document::AnsiLeadBytes()))
    {
        // Logged as a signed char: byte 0xFF shows as -1.
        LogInfoFormat(document::Ansi("IsValidRtfDoc - 유효하지 않은 문자(10진수): %d").c_str(),
                      static_cast<int>(static_cast<signed char>(text[*at])));
        LogInfo(document::Ansi("IsValidRtfDoc - out  /  return FALSE(유효하지 않은 문자 검색됨.)")
                    .c_str());
        return FALSE;
    }
    LogInfo(document::Ansi("IsValidRtfDoc - out  /  return TRUE(유효하지 않은 문자 찾지 못함.)")
                .c_str());
    return TRUE;
}
