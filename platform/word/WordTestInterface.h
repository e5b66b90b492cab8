// The Word substitute's test interface: the journal of every call made on its objects, fault
// injection (the next call of a member fails with a Word error or a COM status, creation
// fails, a hook runs during a call) and a view of the instances started in this process.
#pragma once

#include "platform/com/ole2.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::word::test
{
// One argument as the substitute received it. `type` is the VARTYPE passed (with VT_BYREF
// when passed by reference); `valueType` and `value` are those of the value it carries (after
// following a reference): integers in decimal, VT_BOOL as -1 or 0, VT_ERROR in hexadecimal
// ("0x80020004"), strings in UTF-8, objects as "object", VT_EMPTY as "".
struct JournalArgument
{
    VARTYPE type = VT_EMPTY;
    VARTYPE valueType = VT_EMPTY;
    std::string value;
};

// One call: the instance it reached (numbered from 1 in the order instances start), the member
// as "Object.Member" ("Documents.Open"), its DISPID, the call kind (DISPATCH_METHOD,
// DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT, as the caller gave it), the arguments in the
// member's order (the value of a property put last) and the status the call returned.
struct JournalEntry
{
    int instance = 0;
    std::string member;
    DISPID dispid = 0;
    WORD kind = 0;
    std::vector<JournalArgument> arguments;
    HRESULT result = S_OK;
};

WINAPI_EXPORT std::vector<JournalEntry> Journal();
WINAPI_EXPORT void ClearJournal();

// The next call of the member ("Document.SaveAs") fails with Word's error number and
// description (a dispatch exception) before it acts; each call fails one armed fault.
WINAPI_EXPORT void FailNextCall(const std::string& member, long wordError, const std::string& description);
// The next call of the member fails with a COM status (not DISP_E_EXCEPTION) before it acts.
WINAPI_EXPORT void FailNextCallWithStatus(const std::string& member, HRESULT status);
// While set to a failure, creating a new instance fails with it (S_OK clears it).
WINAPI_EXPORT void SetCreationFailure(HRESULT status);
// Runs during every call of the member, after it was journaled and before it acts (an empty
// function removes the hook). The hook may call the substitute itself.
WINAPI_EXPORT void SetCallHook(const std::string& member, std::function<void()> hook);

// While set, every call of the member ("Documents.CanCheckOut") is journaled and answers the
// boolean instead of acting, as Word answers for a document kept on a document server;
// nothing ends it. Armed faults and hooks still come first.
WINAPI_EXPORT void AnswerCallsWith(const std::string& member, std::optional<bool> answer);

// The instances started in this process so far.
struct InstanceInfo
{
    int id = 0;
    bool running = false; // not quit yet
    bool visible = false;
    std::string caption;  // UTF-8
    std::vector<std::string> documents; // full names (Windows paths) of the open documents
};
WINAPI_EXPORT std::vector<InstanceInfo> Instances();

// The print jobs go to <root>\spool: job-N.rtf (the document) and job-N.txt (the arguments,
// one "Name=value" line each), N counting from 1 in each root.
WINAPI_EXPORT std::string SpoolFolder();
} // namespace platform::word::test
