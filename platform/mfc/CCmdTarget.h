// CCmdTarget: a class-library object that handles messages and commands through its message
// map, and the counted wait cursor (BeginWaitCursor / EndWaitCursor).
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/MessageMap.h"

class WINAPI_EXPORT CCmdTarget : public CObject
{
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (WM_COMMAND with this code and id) through the message map; TRUE when
    // handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // The wait cursor is counted for the whole process: the first Begin shows IDC_WAIT, the
    // matching last End puts back the cursor that was there before. Restore shows it again
    // while the count is above 0 (after something else set the cursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Changes the process's wait-cursor count by nCode (1 begin, -1 end, 0 restore).
WINAPI_EXPORT void AfxDoWaitCursor(int nCode);
// How many BeginWaitCursor calls are not yet ended.
WINAPI_EXPORT int AfxWaitCursorCount();

// A wait cursor for the life of a scope.
class WINAPI_EXPORT CWaitCursor
{
public:
    CWaitCursor() { AfxDoWaitCursor(1); }
    ~CWaitCursor() { AfxDoWaitCursor(-1); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { AfxDoWaitCursor(0); }
};
