// CCmdTarget: message-map search and dispatch, command routing and the counted wait cursor.
#include "platform/mfc/CCmdTarget.h"

#include "platform/win/TestSupport.h"

namespace
{
// Finds the handler for a message or command by walking a class's entry table and then the tables
// of its base classes, so a derived entry is tried first. OnCmdMsg sends commands through the same
// dispatch as WM_COMMAND. Separately, one process-wide count and saved cursor let wait-cursor
// requests nest.
struct WaitCursorState
{
    int count = 0;
    HCURSOR restore = nullptr;
};

WaitCursorState& Wait()
{
    static WaitCursorState state;
    return state;
}

void ResetWaitCursor()
{
    Wait() = WaitCursorState();
}

const bool g_resetHook = platform::test::AddResetHook(&ResetWaitCursor);

// Commands and notifications also compare the code, and the id too unless the message is
// reflected; other messages match on the number alone.
bool EntryMatches(const AFX_MSGMAP_ENTRY& e, UINT message, UINT code, UINT id)
{
    if (e.nMessage == static_cast<UINT>(-1))
        return true; // a registered message: the adapter compares
    if (e.nMessage != message)
        return false;
    bool command = message == WM_COMMAND || message == WM_NOTIFY ||
                   message == WM_REFLECT_BASE + WM_COMMAND ||
                   message == WM_REFLECT_BASE + WM_NOTIFY;
    if (!command)
        return true;
    if (message == WM_COMMAND && e.nCode == 0)
    {
        // ON_COMMAND: menus (0), accelerators (1) and BN_CLICKED (0).
        if (code != 0 && code != 1)
            return false;
    }
    else if (e.nCode != code)
    {
        return false;
    }
    // A reflected message comes back to the control that sent it, so the id needs no check.
    if (message >= WM_REFLECT_BASE)
        return true;
    // Both ends count: an entry for 100 to 105 takes 105 but not 106.
    return id >= e.nID && id <= e.nLastID;
}
} // namespace

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        // An entry with a null pfn ends the table. Registered-message entries are skipped, since
        // matching them takes their adapter, which is not called here.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (e->nMessage != static_cast<UINT>(-1) && EntryMatches(*e, message, code, id))
                return e;
        if (!map->pfnGetBaseMap)
            break;
    }
    return nullptr;
}

bool AfxDispatchMessageMap(CCmdTarget* target, const AFX_MSGMAP* map, UINT message, UINT code,
                           UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
        {
            if (!EntryMatches(*e, message, code, id))
                continue;
            LRESULT r = 0;
            // An adapter that returns false declines the message, and the search goes on with
            // later entries and base maps; *result is written only when one accepts.
            if (e->pfn(target, message, wParam, lParam, &r))
            {
                *result = r;
                return true;
            }
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return false;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    bool handled = AfxDispatchMessageMap(this, GetMessageMap(), WM_COMMAND,
                                         static_cast<UINT>(nCode), nID, wParam, lParam, &r);
    if (handled && pResult)
        *pResult = r;
    return handled ? TRUE : FALSE;
}

void AfxDoWaitCursor(int nCode)
{
    WaitCursorState& w = Wait();
    if (nCode > 0)
    {
        HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        // Only the outermost begin saves the cursor; a nested one would save the wait cursor
        // itself. Begin, begin, end, end counts 1, 2, 1, 0 and restores once.
        if (w.count++ == 0)
            w.restore = previous;
    }
    else if (nCode < 0)
    {
        // An End without a Begin is ignored rather than driving the count below zero.
        if (w.count == 0)
            return;
        // restore is null when no cursor was set before the first begin; the arrow is shown then.
        if (--w.count == 0)
            SetCursor(w.restore ? w.restore : LoadCursorA(nullptr, IDC_ARROW));
    }
    else if (w.count > 0)
    {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    }
}

int AfxWaitCursorCount()
{
    return Wait().count;
}

void CCmdTarget::BeginWaitCursor()
{
    AfxDoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    AfxDoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    AfxDoWaitCursor(0);
}
