// The system message table: one row per Win32 error or HRESULT, its English text and its
// Korean text (UTF-8 here; FormatMessageA converts to the ANSI code page).
#include "platform/win/message.h"

#include "platform/win/winerror.h"

namespace
{
// One row of the table that SystemMessageUtf8 searches from top to bottom. The code is the key and
// the language argument picks one of the two texts. The rows hold plain pointers to string
// literals, which live as long as the program, so the table needs no setup, no cleanup and no
// lock. Both texts must be present: a row that ends early leaves its last pointer null, and
// building a std::string from a null pointer is undefined.
struct SystemMessage
{
    // Win32 errors and HRESULTs share this one unsigned key. They do not collide, because the
    // Win32 errors listed here are small numbers while the HRESULT rows have the top bit set. A
    // Win32 error wrapped in an HRESULT needs no row of its own, since the lookup falls back to
    // the plain error.
    DWORD code;
    // Returned exactly as written, without a line break at the end. Inserts such as %1 stay in the
    // text, because the lookup fills in nothing: ERROR_BAD_EXE_FORMAT gives "%1 is not a valid
    // Win32 application." with the %1 still in it. This text is also the answer for a language
    // value other than Korean.
    const char* english;
    // Must use the same insert numbers as the English text, though their order may differ.
    // ERROR_MR_MID_NOT_FOUND names %1 before %2 in English and %2 before %1 in Korean, so whoever
    // fills in the inserts has to go by number and not by position. The bytes are UTF-8 only if
    // the compiler's execution character set is UTF-8.
    const char* korean;
};

// HRESULT failure codes are negative signed numbers, and brace initialisation rejects a negative
// constant for an unsigned member as a narrowing conversion. The cast keeps the bit pattern, so
// E_FAIL becomes 0x80004005, the same value a caller gets by passing the HRESULT as a DWORD. The
// plain Win32 errors are non-negative and need no cast. The short macro name is removed again
// right after the table.
#define HR(x) static_cast<DWORD>(x)

// The search is linear, so a new row may go anywhere and the order carries no meaning beyond
// grouping. If a code were listed twice, the first row would win and the second would never be
// reached. Long texts are split into adjacent literals that the compiler joins. For that reason
// the comma between the English and the Korean text matters: without it both would merge into one
// string and the Korean pointer would be null.
const SystemMessage kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.", "작업을 완료했습니다."},
    {ERROR_INVALID_FUNCTION, "Incorrect function.", "기능이 잘못되었습니다."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.",
     "지정된 파일을 찾을 수 없습니다."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.",
     "지정된 경로를 찾을 수 없습니다."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.",
     "시스템에서 파일을 열 수 없습니다."},
    {ERROR_ACCESS_DENIED, "Access is denied.", "액세스가 거부되었습니다."},
    {ERROR_INVALID_HANDLE, "The handle is invalid.", "핸들이 잘못되었습니다."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.",
     "이 명령을 처리할 메모리 리소스가 부족합니다."},
    {ERROR_INVALID_DATA, "The data is invalid.", "데이터가 잘못되었습니다."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.",
     "이 작업을 완료하는 데 필요한 메모리 리소스가 부족합니다."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive.",
     "시스템에서 파일을 다른 디스크 드라이브로 이동할 수 없습니다."},
    {ERROR_NO_MORE_FILES, "There are no more files.", "더 이상 파일이 없습니다."},
    {ERROR_WRITE_PROTECT, "The media is write protected.", "미디어가 쓰기 금지되어 있습니다."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.",
     "시스템에 부착된 장치가 작동하지 않습니다."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process.",
     "다른 프로세스가 파일을 사용 중이기 때문에 프로세스가 액세스 할 수 없습니다."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the "
     "file.",
     "다른 프로세스가 파일 일부를 잠그고 있기 때문에 프로세스가 액세스 할 수 없습니다."},
    {ERROR_HANDLE_EOF, "Reached the end of the file.", "파일의 끝에 도달했습니다."},
    {ERROR_NOT_SUPPORTED, "The request is not supported.", "요청이 지원되지 않습니다."},
    {ERROR_FILE_EXISTS, "The file exists.", "파일이 있습니다."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.", "매개 변수가 틀립니다."},
    {ERROR_DISK_FULL, "There is not enough space on the disk.", "디스크 공간이 부족합니다."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system.",
     "이 시스템에서는 이 기능이 지원되지 않습니다."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.",
     "시스템 호출에 전달된 데이터 영역이 너무 작습니다."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.",
     "파일 이름, 디렉터리 이름 또는 볼륨 레이블 구문이 잘못되었습니다."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.",
     "지정된 모듈을 찾을 수 없습니다."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.",
     "지정된 프로시저를 찾을 수 없습니다."},
    {ERROR_NEGATIVE_SEEK,
     "An attempt was made to move the file pointer before the beginning of the file.",
     "파일 포인터를 파일의 시작 위치 이전으로 이동하려고 했습니다."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.", "디렉터리가 비어 있지 않습니다."},
    {ERROR_NOT_LOCKED, "The segment is already unlocked.", "세그먼트가 이미 잠금 해제되었습니다."},
    {ERROR_BUSY, "The requested resource is in use.", "요청한 리소스가 사용 중입니다."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.",
     "파일이 이미 있으므로 만들 수 없습니다."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application.",
     "%1은(는) 올바른 Win32 응용 프로그램이 아닙니다."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered.",
     "입력된 환경 옵션을 찾을 수 없습니다."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.",
     "파일 이름이나 확장명이 너무 깁니다."},
    {ERROR_MORE_DATA, "More data is available.", "데이터가 더 있습니다."},
    {ERROR_DIRECTORY, "The directory name is invalid.", "디렉터리 이름이 올바르지 않습니다."},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.",
     "시스템이 %2에 대한 메시지 파일에서 메시지 번호 0x%1에 대한 메시지 텍스트를 찾을 수 "
     "없습니다."},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application "
     "request.",
     "스레드 종료 또는 응용 프로그램 요청 때문에 I/O 작업이 취소되었습니다."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page.",
     "유니코드 문자의 매핑이 대상 멀티바이트 코드 페이지에 없습니다."},
    {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed.",
     "DLL(동적 연결 라이브러리) 초기화 루틴이 실패했습니다."},
    {ERROR_INVALID_FLAGS, "Invalid flags.", "플래그가 잘못되었습니다."},
    {ERROR_CANCELLED, "The operation was canceled by the user.", "사용자가 작업을 취소했습니다."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired.",
     "제한 시간이 만료되어 이 작업이 반환되었습니다."},
    {ERROR_LOG_FILE_FULL, "The event log file is full.", "이벤트 로그 파일이 꽉 찼습니다."},
    {ERROR_RESOURCE_LANG_NOT_FOUND,
     "The specified resource language ID cannot be found in the image file.",
     "지정된 리소스 언어 ID를 이미지 파일에서 찾을 수 없습니다."},
    {1722, "The RPC server is unavailable.", "RPC 서버를 사용할 수 없습니다."},

    {HR(E_NOTIMPL), "Not implemented", "구현되지 않았습니다."},
    {HR(E_NOINTERFACE), "No such interface supported", "인터페이스가 지원되지 않습니다."},
    {HR(E_POINTER), "Invalid pointer", "잘못된 포인터입니다."},
    {HR(E_ABORT), "Operation aborted", "작업이 중단되었습니다."},
    {HR(E_FAIL), "Unspecified error", "지정되지 않은 오류입니다."},
    {HR(E_UNEXPECTED), "Catastrophic failure", "치명적인 오류입니다."},
    {HR(CO_E_NOTINITIALIZED), "CoInitialize has not been called.",
     "CoInitialize가 호출되지 않았습니다."},
    {HR(CO_E_CLASSSTRING), "Invalid class string", "클래스 문자열이 잘못되었습니다."},
    {HR(CO_E_SERVER_EXEC_FAILURE), "Server execution failed", "서버를 실행하지 못했습니다."},
    {HR(REGDB_E_CLASSNOTREG), "Class not registered", "클래스가 등록되지 않았습니다."},
    {HR(REGDB_E_READREGDB), "Could not read key from registry",
     "레지스트리에서 키를 읽을 수 없습니다."},
    {HR(CLASS_E_NOAGGREGATION), "Class does not support aggregation (or class object is remote)",
     "클래스가 집합체를 지원하지 않거나 클래스 개체가 원격입니다."},
    {HR(CLASS_E_CLASSNOTAVAILABLE), "ClassFactory cannot supply requested class",
     "ClassFactory에서 요청한 클래스를 제공할 수 없습니다."},
    {HR(MK_E_UNAVAILABLE), "Operation unavailable", "작업을 사용할 수 없습니다."},
    {HR(OLE_E_BLANK), "Uninitialized object", "초기화되지 않은 개체입니다."},
    {HR(RPC_E_CALL_REJECTED), "Call was rejected by callee.", "호출 수신자가 호출을 거부했습니다."},
    {HR(RPC_E_SERVERFAULT), "The server threw an exception.", "서버에서 예외가 발생했습니다."},
    {HR(RPC_E_DISCONNECTED), "The object invoked has disconnected from its clients.",
     "호출된 개체와 클라이언트의 연결이 끊어졌습니다."},
    {HR(RPC_E_CHANGED_MODE), "Cannot change thread mode after it is set.",
     "스레드 모드를 설정한 후에는 변경할 수 없습니다."},
    {HR(DISP_E_UNKNOWNINTERFACE), "Unknown interface.", "알 수 없는 인터페이스입니다."},
    {HR(DISP_E_MEMBERNOTFOUND), "Member not found.", "멤버를 찾을 수 없습니다."},
    {HR(DISP_E_PARAMNOTFOUND), "Parameter not found.", "매개 변수를 찾을 수 없습니다."},
    {HR(DISP_E_TYPEMISMATCH), "Type mismatch.", "형식이 일치하지 않습니다."},
    {HR(DISP_E_UNKNOWNNAME), "Unknown name.", "알 수 없는 이름입니다."},
    {HR(DISP_E_NONAMEDARGS), "No named arguments.", "명명된 인수가 없습니다."},
    {HR(DISP_E_BADVARTYPE), "Bad variable type.", "잘못된 변수 형식입니다."},
    {HR(DISP_E_EXCEPTION), "Exception occurred.", "예외가 발생했습니다."},
    {HR(DISP_E_OVERFLOW), "Out of present range.", "현재 범위를 벗어났습니다."},
    {HR(DISP_E_BADINDEX), "Invalid index.", "인덱스가 잘못되었습니다."},
    {HR(DISP_E_UNKNOWNLCID), "Unknown language.", "알 수 없는 언어입니다."},
    {HR(DISP_E_ARRAYISLOCKED), "Memory is locked.", "메모리가 잠겨 있습니다."},
    {HR(DISP_E_BADPARAMCOUNT), "Invalid number of parameters.",
     "매개 변수의 개수가 잘못되었습니다."},
    {HR(DISP_E_PARAMNOTOPTIONAL), "Parameter not optional.", "매개 변수는 선택 사항이 아닙니다."},
    {HR(DISP_E_NOTACOLLECTION), "Does not support a collection.", "컬렉션을 지원하지 않습니다."},
    {HR(DISP_E_DIVBYZERO), "Division by zero.", "0으로 나누었습니다."},
    {HR(TYPE_E_ELEMENTNOTFOUND), "Element not found.", "요소를 찾을 수 없습니다."},
    {HR(TYPE_E_LIBNOTREGISTERED), "Library not registered.", "라이브러리가 등록되지 않았습니다."},
    {HR(TYPE_E_CANTLOADLIBRARY), "Error loading type library/DLL.",
     "형식 라이브러리/DLL을 로드하는 동안 오류가 발생했습니다."},
    {HR(STG_E_INVALIDFUNCTION), "Unable to perform requested operation.",
     "요청한 작업을 수행할 수 없습니다."},
    {HR(STG_E_FILENOTFOUND), "%1 could not be found.", "%1을(를) 찾을 수 없습니다."},
    {HR(STG_E_PATHNOTFOUND), "The path %1 could not be found.", "%1 경로를 찾을 수 없습니다."},
    {HR(STG_E_TOOMANYOPENFILES), "There are insufficient resources to open another file.",
     "다른 파일을 열 리소스가 부족합니다."},
    {HR(STG_E_ACCESSDENIED), "Access Denied.", "액세스가 거부되었습니다."},
    {HR(STG_E_INVALIDHANDLE), "Attempted an operation on an invalid object.",
     "잘못된 개체에 대해 작업을 시도했습니다."},
    {HR(STG_E_INSUFFICIENTMEMORY), "There is insufficient memory available to complete operation.",
     "작업을 완료하는 데 필요한 메모리가 부족합니다."},
    {HR(STG_E_INVALIDPOINTER), "Invalid pointer error.", "잘못된 포인터 오류입니다."},
    {HR(STG_E_WRITEFAULT), "A disk error occurred during a write operation.",
     "쓰기 작업 중에 디스크 오류가 발생했습니다."},
    {HR(STG_E_READFAULT), "A disk error occurred during a read operation.",
     "읽기 작업 중에 디스크 오류가 발생했습니다."},
    {HR(STG_E_SHAREVIOLATION), "A share violation has occurred.", "공유 위반이 발생했습니다."},
    {HR(STG_E_LOCKVIOLATION), "A lock violation has occurred.", "잠금 위반이 발생했습니다."},
    {HR(STG_E_FILEALREADYEXISTS), "%1 already exists.", "%1이(가) 이미 있습니다."},
    {HR(STG_E_INVALIDPARAMETER), "Invalid parameter error.", "잘못된 매개 변수 오류입니다."},
    {HR(STG_E_MEDIUMFULL), "There is insufficient disk space to complete operation.",
     "작업을 완료하는 데 필요한 디스크 공간이 부족합니다."},
    {HR(STG_E_INVALIDHEADER), "The file %1 is not a valid compound file.",
     "%1 파일은 올바른 복합 파일이 아닙니다."},
    {HR(STG_E_INVALIDNAME), "The name %1 is not valid.", "%1 이름이 올바르지 않습니다."},
    {HR(STG_E_INVALIDFLAG), "Invalid flag error.", "잘못된 플래그 오류입니다."},
    {HR(STG_E_REVERTED), "The object has been invalidated by a revert operation.",
     "되돌리기 작업으로 개체가 무효화되었습니다."},
};

#undef HR
} // namespace

namespace platform
{
// Returns a copy that the caller owns, or nullopt if neither the code nor the Win32 error inside
// it has a row. Zero is an ordinary key here: ERROR_SUCCESS has a row, so it yields a text and not
// nullopt. The function reads only its arguments and constant data and does not touch the last
// error, so it can be called from several threads at once and while an error is being reported.
std::optional<std::string> SystemMessageUtf8(DWORD code, MessageLanguage language)
{
    // An HRESULT of the Win32 facility carries a Win32 error in its low word.
    DWORD alternative = code;
    // The whole high word must match, meaning the failure bit plus facility 7. For example,
    // 0x80070005 is reduced to 5 and finds "Access is denied.", and 0x800706BA is reduced to
    // 0x06BA, which is 1722. STG_E_FILENOTFOUND, 0x80030002, has another facility and keeps its
    // full value. Without this test its low word 2 could be mistaken for ERROR_FILE_NOT_FOUND.
    if ((code & 0xFFFF0000u) == 0x80070000u)
        alternative = code & 0xFFFF;
    // The full code is tried against the entire table before the reduced one, so a row added for a
    // specific 0x8007 HRESULT would take precedence over the general Win32 text. For other codes
    // both values are equal, and the second pass merely repeats a search that has already failed.
    for (DWORD wanted : {code, alternative})
        for (const SystemMessage& m : kMessages)
            if (m.code == wanted)
                return std::string(language == MessageLanguage::Korean ? m.korean : m.english);
    // An unknown code is reported as absent and not as an empty string, so the caller can tell it
    // from a message and choose its own fallback.
    return std::nullopt;
}
} // namespace platform
