// libcurl results onto WinINet errors, and the WinINet message table.
#include "platform/inet/InternetErrors.h"

#include "platform/inet/wininet.h"
#include "platform/win/codepage.h"
#include "platform/win/winerror.h"

#include <curl/curl.h>

namespace platform::inet
{
namespace
{
// Two constant tables and the two lookups over them turn a failed libcurl transfer into something
// a WinINet caller can handle. The first table takes a CURLcode to a WinINet or Win32 error
// number, the second takes such a number to its message text. The lookups are independent: a
// caller keeps the number from the first and may ask the second for words much later. Nothing here
// is modified after start-up, so there is no state to set up and no order of calls to keep.
struct ErrorRow
{
    // Held as a plain int because the header takes the code as int, which keeps curl.h out of the
    // files that include it.
    int curl;
    DWORD error;
};

// Several libcurl codes share one WinINet error, so the mapping cannot be turned round: a short
// body, a failed receive and a failed send all become ERROR_INTERNET_CONNECTION_RESET.
// CURLE_PEER_FAILED_VERIFICATION covers more than an unknown issuer in libcurl, yet it has only
// ERROR_INTERNET_INVALID_CA to map to here. The scan takes the first match, so a second row for
// the same code would have no effect.
const ErrorRow kCurlErrors[] = {
    {CURLE_OK, ERROR_SUCCESS},
    {CURLE_UNSUPPORTED_PROTOCOL, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    {CURLE_URL_MALFORMAT, ERROR_INTERNET_INVALID_URL},
    {CURLE_COULDNT_RESOLVE_PROXY, ERROR_INTERNET_NAME_NOT_RESOLVED},
    {CURLE_COULDNT_RESOLVE_HOST, ERROR_INTERNET_NAME_NOT_RESOLVED},
    {CURLE_COULDNT_CONNECT, ERROR_INTERNET_CANNOT_CONNECT},
    {CURLE_WEIRD_SERVER_REPLY, ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {CURLE_GOT_NOTHING, ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {CURLE_HTTP2, ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {CURLE_PARTIAL_FILE, ERROR_INTERNET_CONNECTION_RESET},
    {CURLE_RECV_ERROR, ERROR_INTERNET_CONNECTION_RESET},
    {CURLE_SEND_ERROR, ERROR_INTERNET_CONNECTION_RESET},
    {CURLE_OUT_OF_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
    {CURLE_OPERATION_TIMEDOUT, ERROR_INTERNET_TIMEOUT},
    {CURLE_ABORTED_BY_CALLBACK, ERROR_INTERNET_OPERATION_CANCELLED},
    {CURLE_TOO_MANY_REDIRECTS, ERROR_HTTP_REDIRECT_FAILED},
    {CURLE_LOGIN_DENIED, ERROR_INTERNET_LOGIN_FAILURE},
    {CURLE_SSL_CONNECT_ERROR, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_SSL_ENGINE_NOTFOUND, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_SSL_CERTPROBLEM, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_SSL_CIPHER, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_SSL_CACERT_BADFILE, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_PEER_FAILED_VERIFICATION, ERROR_INTERNET_INVALID_CA},
    {CURLE_USE_SSL_FAILED, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
};

// One error with its text in both languages. The pointers refer to string literals, so a row owns
// nothing and stays valid for the life of the program.
struct MessageRow
{
    DWORD error;
    // Also the text for every code page other than 949, so a row needs it even when the Korean
    // text is present.
    const char* english;
    // Must not be null: under code page 949 it is handed to the conversion without a check.
    const char* korean;
};

// UTF-8 here; converted to the ANSI code page when asked for.
const MessageRow kMessages[] = {
    {ERROR_INTERNET_OUT_OF_HANDLES, "No more Internet handles could be generated at this time.",
     "지금은 인터넷 핸들을 더 만들 수 없습니다."},
    {ERROR_INTERNET_TIMEOUT, "The operation timed out.", "작업 시간을 초과했습니다."},
    {ERROR_INTERNET_EXTENDED_ERROR, "An extended error was returned from the server.",
     "서버에서 확장 오류를 반환했습니다."},
    {ERROR_INTERNET_INTERNAL_ERROR, "An internal error occurred in the Internet functions.",
     "인터넷 기능에서 내부 오류가 발생했습니다."},
    {ERROR_INTERNET_INVALID_URL, "The URL is invalid.", "URL이 올바르지 않습니다."},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME,
     "The URL does not use a recognized protocol.",
     "URL이 인식할 수 있는 프로토콜을 사용하지 않습니다."},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, "The server name or address could not be resolved.",
     "서버 이름 또는 주소를 확인할 수 없습니다."},
    {ERROR_INTERNET_PROTOCOL_NOT_FOUND, "A protocol with the required capabilities was not found.",
     "필요한 기능을 가진 프로토콜을 찾지 못했습니다."},
    {ERROR_INTERNET_INVALID_OPTION, "The option is invalid.", "옵션이 올바르지 않습니다."},
    {ERROR_INTERNET_BAD_OPTION_LENGTH,
     "The length of the option is incorrect for the type of option.",
     "옵션의 길이가 옵션 형식에 맞지 않습니다."},
    {ERROR_INTERNET_OPTION_NOT_SETTABLE, "The option value cannot be set.",
     "옵션 값을 설정할 수 없습니다."},
    {ERROR_INTERNET_SHUTDOWN, "The Internet function support is being shut down.",
     "인터넷 기능 지원이 종료되고 있습니다."},
    {ERROR_INTERNET_LOGIN_FAILURE, "The login attempt failed.", "로그인하지 못했습니다."},
    {ERROR_INTERNET_INVALID_OPERATION, "The operation is invalid.", "작업이 올바르지 않습니다."},
    {ERROR_INTERNET_OPERATION_CANCELLED, "The operation was canceled.", "작업이 취소되었습니다."},
    {ERROR_INTERNET_INCORRECT_HANDLE_TYPE,
     "The handle is of the wrong type for the operation.",
     "핸들의 형식이 이 작업에 맞지 않습니다."},
    {ERROR_INTERNET_INCORRECT_HANDLE_STATE,
     "The handle is not in the correct state for the operation.",
     "핸들이 이 작업을 할 수 있는 상태가 아닙니다."},
    {ERROR_INTERNET_CANNOT_CONNECT, "A connection with the server could not be established.",
     "서버에 연결할 수 없습니다."},
    {ERROR_INTERNET_CONNECTION_ABORTED, "The connection with the server was terminated.",
     "서버와의 연결이 끊어졌습니다."},
    {ERROR_INTERNET_CONNECTION_RESET, "The connection with the server was reset.",
     "서버와의 연결이 다시 설정되었습니다."},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, "The server's security certificate has expired.",
     "서버의 보안 인증서가 만료되었습니다."},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID,
     "The server's security certificate does not match the server name.",
     "서버의 보안 인증서가 서버 이름과 일치하지 않습니다."},
    {ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR,
     "The request was redirected from a non-secure to a secure connection.",
     "요청이 보안되지 않은 연결에서 보안 연결로 리디렉션되었습니다."},
    {ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR,
     "The request was redirected from a secure to a non-secure connection.",
     "요청이 보안 연결에서 보안되지 않은 연결로 리디렉션되었습니다."},
    {ERROR_INTERNET_INVALID_CA,
     "The server's security certificate was issued by an authority that is not trusted.",
     "서버의 보안 인증서를 신뢰할 수 없는 기관에서 발급했습니다."},
    {ERROR_HTTP_HEADER_NOT_FOUND, "The requested header was not found.",
     "요청한 헤더를 찾을 수 없습니다."},
    {ERROR_HTTP_DOWNLEVEL_SERVER, "The server did not return any headers.",
     "서버가 헤더를 반환하지 않았습니다."},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, "The server returned an invalid or unrecognized response.",
     "서버가 올바르지 않거나 인식할 수 없는 응답을 반환했습니다."},
    {ERROR_HTTP_INVALID_HEADER, "The header is invalid.", "헤더가 올바르지 않습니다."},
    {ERROR_HTTP_INVALID_QUERY_REQUEST, "The request for header information is invalid.",
     "헤더 정보 요청이 올바르지 않습니다."},
    {ERROR_HTTP_HEADER_ALREADY_EXISTS, "The header could not be added because it already exists.",
     "헤더가 이미 있으므로 추가할 수 없습니다."},
    {ERROR_HTTP_REDIRECT_FAILED,
     "The redirection failed because the scheme changed or too many redirections were made.",
     "프로토콜이 바뀌었거나 리디렉션이 너무 많아 리디렉션하지 못했습니다."},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR,
     "A secure channel with the server could not be established.",
     "서버와 보안 채널을 설정할 수 없습니다."},
    {ERROR_HTTP_NOT_REDIRECTED, "The request was not redirected.",
     "요청이 리디렉션되지 않았습니다."},
};
} // namespace

// A linear scan is enough for a table this short, and the rows need no particular order.
DWORD InternetErrorFromCurl(int curlCode)
{
    for (const ErrorRow& row : kCurlErrors)
        if (row.curl == curlCode)
            return row.error;
    // A code without a row still has to count as a failure. CURLE_WRITE_ERROR, for example, is not
    // listed and comes back as ERROR_INTERNET_INTERNAL_ERROR, never as success.
    return ERROR_INTERNET_INTERNAL_ERROR;
}

// Builds a new string on each call, so the caller owns the result and no buffer is shared between
// callers.
std::optional<std::string> InternetErrorText(DWORD error)
{
    // The code page is asked for at the moment of the match and not remembered. The same call
    // picks the language and converts the text, so Korean is chosen only where the target code
    // page can hold it.
    for (const MessageRow& row : kMessages)
        if (row.error == error)
            return Utf8ToAnsi(GetACP() == 949 ? row.korean : row.english);
    // Not every number the first lookup returns has a text here: ERROR_SUCCESS and
    // ERROR_NOT_ENOUGH_MEMORY are system errors without a row, so callers must be ready for
    // nullopt after a failed transfer too.
    return std::nullopt;
}
} // namespace platform::inet
