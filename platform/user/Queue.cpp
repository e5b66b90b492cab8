// Messages and the thread's queue: SendMessage, PostMessage, GetMessage/PeekMessage with the
// documented order (posted, input, quit, paint, timer), TranslateMessage, DispatchMessage, timers.
#include "platform/user/Desktop.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include "platform/win/clock.h"
#include "platform/win/codepage.h"

#include <algorithm>

namespace platform::user
{
namespace
{
// The window filter has three forms: null admits every window, -1 only messages without one, and a
// handle that window and its descendants. The message range is tested after it.
bool Matches(const MSG& m, HWND filter, UINT first, UINT last)
{
    if (filter == reinterpret_cast<HWND>(-1))
    {
        if (m.hwnd)
            return false;
    }
    else if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd))
    {
        return false;
    }
    // Both bounds zero mean no range at all, not "message 0 only".
    if (first == 0 && last == 0)
        return true;
    // A WM_QUIT that was posted as an ordinary message passes whatever the range is, though the
    // window filter above has already applied to it.
    if (m.message == WM_QUIT)
        return true;
    return m.message >= first && m.message <= last;
}

// For messages made at the moment of retrieval (quit, paint, timer), which have no posting time of
// their own. It also updates what GetMessageTime and GetMessagePos answer.
void Stamp(MSG& m)
{
    ThreadQueue& q = MyQueue();
    m.time = GetTickCount();
    m.pt = Ws().cursorPos;
    q.lastTime = m.time;
    q.lastPos = m.pt;
}

// Takes the oldest match and leaves the messages it skipped in their order. `out` and `unicode`
// are written only when it returns true.
bool TakeFrom(std::deque<QueuedMessage>& list, MSG* out, bool* unicode, HWND filter, UINT first,
              UINT last, bool remove)
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (!Matches(it->msg, filter, first, last))
            continue;
        *out = it->msg;
        *unicode = it->unicode;
        // Erasing invalidates the iterator, so the function has to return right after it and not
        // go on with the loop.
        if (remove)
            list.erase(it);
        return true;
    }
    return false;
}

// A visible window of this thread that needs painting.
HWND WindowToPaint(HWND filter)
{
    for (auto& [h, w] : Ws().windows)
    {
        if (w->thread != platform::CurrentThreadId() || IsRectEmpty(&w->invalid) ||
            !IsWindowVisible(h))
            continue;
        if (filter && filter != reinterpret_cast<HWND>(-1) && h != filter && !IsChild(filter, h))
            continue;
        return h;
    }
    return nullptr;
}

// The core of GetMessage and PeekMessage: finds the next message, in the documented order.
bool NextMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    ThreadQueue& q = MyQueue();
    bool unicode = false;
    // The `||` sets the priority: input is looked at only when no posted message passes the
    // filter, even if the input arrived earlier.
    if (TakeFrom(q.posted, msg, &unicode, filter, first, last, remove) ||
        TakeFrom(q.input, msg, &unicode, filter, first, last, remove))
    {
        // Done on removal only, so that a message peeked at several times and then taken is
        // tracked once.
        if (remove)
            TrackKeyState(*msg);
        // An MSG has no room for the UTF-16 mark. DispatchMessageA gets it back by comparing its
        // message with this copy.
        Ws().retrieved = *msg;
        Ws().retrievedUnicode = unicode;
        q.lastTime = msg->time;
        q.lastPos = msg->pt;
        return true;
    }
    // Quit is a flag, not a queue entry, so it comes up once no queued message passes the filter,
    // and neither window nor range holds it back. Peeking without removal leaves it set.
    if (q.quit)
    {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(q.quitCode);
        Stamp(*msg);
        if (remove)
            q.quit = false;
        return true;
    }
    // WM_PAINT is made from the window's invalid rectangle and is not stored, so `remove` has no
    // effect here: the same window is found again until its rectangle is emptied. While one
    // qualifies, timers below are not reached.
    if ((first == 0 && last == 0) || (first <= WM_PAINT && last >= WM_PAINT))
        if (HWND h = WindowToPaint(filter))
        {
            *msg = MSG{};
            msg->hwnd = h;
            msg->message = WM_PAINT;
            Stamp(*msg);
            return true;
        }
    // WM_TIMER is made on demand as well. Peeking without removal leaves `due` as it was, so the
    // next call finds the same timer.
    if ((first == 0 && last == 0) || (first <= WM_TIMER && last >= WM_TIMER))
        if (Timer* t = DueTimer(q, filter))
        {
            *msg = MSG{};
            msg->hwnd = t->hwnd;
            msg->message = WM_TIMER;
            msg->wParam = t->id;
            // The callback travels in lParam, where DispatchMessageA picks it up and calls it
            // instead of the window procedure.
            msg->lParam = reinterpret_cast<LPARAM>(t->proc);
            Stamp(*msg);
            // The next period starts now: a timer that fell behind does not pile up.
            if (remove)
                t->due = GetTickCount64() + t->elapse;
            return true;
        }
    return false;
}
} // namespace

// The subscript creates an empty queue for a thread id not seen before. Code that must reject
// unknown threads has to ask `queues.count` first, as PostThreadMessageA does.
ThreadQueue& Queue(DWORD thread)
{
    return Ws().queues[thread];
}

ThreadQueue& MyQueue()
{
    return Queue(platform::CurrentThreadId());
}

// `list` is a pointer to a member, which lets posted messages and input share this code. The
// message goes to the queue of the window's thread, or to the caller's own when `hwnd` is null.
static bool PostTo(std::deque<QueuedMessage> ThreadQueue::*list, HWND hwnd, UINT msg, WPARAM wParam,
                   LPARAM lParam, bool unicode)
{
    DWORD thread = platform::CurrentThreadId();
    if (hwnd)
    {
        Window* w = FindOrFail(hwnd);
        if (!w)
            return false;
        thread = w->thread;
    }
    QueuedMessage qm;
    qm.msg.hwnd = hwnd;
    qm.msg.message = msg;
    qm.msg.wParam = wParam;
    qm.msg.lParam = lParam;
    // Time and cursor position are those of posting. NextMessage passes them on unchanged, so
    // GetMessageTime tells when the message was queued, not when it was read.
    qm.msg.time = GetTickCount();
    qm.msg.pt = Ws().cursorPos;
    qm.unicode = unicode;
    (Queue(thread).*list).push_back(qm);
    return true;
}

bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    return PostTo(&ThreadQueue::posted, hwnd, msg, wParam, lParam, unicode);
}

bool PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    return PostTo(&ThreadQueue::input, hwnd, msg, wParam, lParam, unicode);
}

// Goes through the queues of all threads and takes out messages and timers of this window. A null
// handle would match thread messages and windowless timers, so pass a real one.
void ForgetWindowMessages(HWND hwnd)
{
    for (auto& [thread, q] : Ws().queues)
    {
        auto gone = [hwnd](const QueuedMessage& m) { return m.msg.hwnd == hwnd; };
        q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), gone), q.posted.end());
        q.input.erase(std::remove_if(q.input.begin(), q.input.end(), gone), q.input.end());
        q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                      [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                       q.timers.end());
    }
}

// Returns the timer that has been due longest: at time 120, with timers due at 100 and 90, the one
// due at 90. The strict comparison leaves a tie to the one first in the list. The pointer is into
// `q.timers`, so use it before that list changes.
Timer* DueTimer(ThreadQueue& q, HWND filter)
{
    ULONGLONG now = GetTickCount64();
    Timer* best = nullptr;
    for (Timer& t : q.timers)
    {
        if (now < t.due)
            continue;
        // With -1 only windowless timers qualify; otherwise the rule is that of Matches, with
        // descendants of the filter window included.
        if (filter == reinterpret_cast<HWND>(-1)
                ? t.hwnd != nullptr
                : (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)))
            continue;
        if (!best || t.due < best->due)
            best = &t;
    }
    return best;
}

// Milliseconds until the earliest timer, 0 when one is already due and -1 when there are none, so
// callers must test for `>= 0`. At time 1000, timers due at 1040 and 990 give 0.
long long NextTimerWait(const ThreadQueue& q)
{
    long long best = -1;
    ULONGLONG now = GetTickCount64();
    for (const Timer& t : q.timers)
    {
        // Both values are unsigned: without the comparison an overdue timer would wrap round to an
        // enormous wait.
        long long wait = t.due > now ? static_cast<long long>(t.due - now) : 0;
        if (best < 0 || wait < best)
            best = wait;
    }
    return best;
}
} // namespace platform::user

using namespace platform::user;

namespace
{
// The character a key gives on the US layout with the current Shift, Ctrl and Caps Lock state;
// 0 for keys that give none.
WCHAR LayoutChar(UINT vk)
{
    State& s = Ws();
    // Bit 0x80 of a key's state means it is held down, bit 0x01 that it is toggled on. Caps Lock
    // counts by its toggle, not by being held.
    bool shift = (s.keyState[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (s.keyState[VK_CONTROL] & 0x80) != 0;
    bool caps = (s.keyState[VK_CAPITAL] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z')
    {
        // Ctrl with a letter gives the control characters 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        // Shift and Caps Lock do not matter then.
        if (ctrl)
            return static_cast<WCHAR>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other: either alone gives 'A' (65), both or neither 'a'
        // (97).
        return static_cast<WCHAR>((shift != caps) ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9')
    {
        if (ctrl)
            return 0;
        // Indexed by the digit, so the string starts with the character over 0: Shift+2 reads
        // index 2, '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return static_cast<WCHAR>(shift ? shifted[vk - '0'] : vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<WCHAR>('0' + (vk - VK_NUMPAD0));
    // These keys come before the general Ctrl test below because some have a character of their
    // own with Ctrl: Ctrl+Enter gives 10 and Ctrl+Backspace 0x7F.
    switch (vk)
    {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return ctrl ? 10 : 13;
    case VK_TAB:
        return ctrl ? 0 : 9;
    case VK_BACK:
        return ctrl ? 0x7F : 8;
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return u'*';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_DECIMAL:
        return u'.';
    case VK_DIVIDE:
        return u'/';
    }
    if (ctrl)
        return 0;
    struct Oem
    {
        UINT vk;
        char plain;
        char shifted;
    };
    static const Oem oem[] = {
        {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {0xC0, '`', '~'},         {0xDB, '[', '{'},          {0xDC, '\\', '|'},
        {0xDD, ']', '}'},         {0xDE, '\'', '"'},
    };
    for (const Oem& o : oem)
        if (o.vk == vk)
            return static_cast<WCHAR>(shift ? o.shifted : o.plain);
    return 0;
}
} // namespace

extern "C"
{
    // Bypasses the queue: the window procedure runs inside this call, on the calling thread, and
    // its result is returned.
    WINAPI_EXPORT LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
    {
        Window* w = FindOrFail(hWnd);
        return w ? CallProc(w->proc, hWnd, Msg, wParam, lParam, false) : 0;
    }

    // The same call, marked as carrying UTF-16 (MessageIsUnicode) for the window procedure.
    WINAPI_EXPORT LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
    {
        Window* w = FindOrFail(hWnd);
        return w ? CallProc(w->proc, hWnd, Msg, wParam, lParam, true) : 0;
    }

    WINAPI_EXPORT BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
    {
        return Post(hWnd, Msg, wParam, lParam, false) ? TRUE : FALSE;
    }

    WINAPI_EXPORT BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam,
                                                 LPARAM lParam)
    {
        // The calling thread is accepted even before it has a queue, since Queue makes one.
        // Another thread must already have one.
        if (idThread != platform::CurrentThreadId() && !Ws().queues.count(idThread))
        {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        QueuedMessage qm;
        qm.msg.message = Msg;
        qm.msg.wParam = wParam;
        qm.msg.lParam = lParam;
        qm.msg.time = GetTickCount();
        Queue(idThread).posted.push_back(qm);
        return TRUE;
    }

    // Only raises the flag, so messages queued before or even after this call can still be read
    // first. A second call before retrieval replaces the exit code.
    WINAPI_EXPORT void WINAPI PostQuitMessage(int nExitCode)
    {
        ThreadQueue& q = MyQueue();
        q.quit = true;
        q.quitCode = nExitCode;
    }

    WINAPI_EXPORT BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                                           UINT wMsgFilterMax, UINT wRemoveMsg)
    {
        if (!lpMsg)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The other bits of `wRemoveMsg` are not looked at.
        bool remove = (wRemoveMsg & PM_REMOVE) != 0;
        if (NextMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
            return TRUE;
        // Input that came meanwhile is looked for once, without waiting.
        return platform::CurrentDesktop().PollInput() &&
                       NextMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)
                   ? TRUE
                   : FALSE;
    }

    // Waits for a message. Timers wait on the platform clock (a set test clock is advanced,
    // a real one slept on). When nothing is queued and no timer runs, the desktop is asked for
    // input; a desktop that has none to give makes GetMessage fail with -1 and ERROR_TIMEOUT
    // instead of blocking a single-threaded process for ever.
    WINAPI_EXPORT BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                                          UINT wMsgFilterMax)
    {
        if (!lpMsg)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        for (;;)
        {
            // FALSE is kept for WM_QUIT and failures give -1, so a loop that tests only for
            // nonzero would go on after an error.
            if (NextMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
                return lpMsg->message == WM_QUIT ? FALSE : TRUE;
            // New input may still not pass the caller's filter, so the search starts again instead
            // of returning.
            if (platform::CurrentDesktop().PollInput())
                continue;
            long long wait = NextTimerWait(MyQueue());
            if (wait >= 0)
            {
                // After the sleep the loop goes round, and NextMessage makes the WM_TIMER.
                Sleep(static_cast<DWORD>(std::min<long long>(wait, 0x7FFFFFFF)));
                continue;
            }
            if (!platform::CurrentDesktop().WaitForInput())
            {
                SetLastError(ERROR_TIMEOUT);
                return -1;
            }
        }
    }

    WINAPI_EXPORT BOOL WINAPI WaitMessage(void)
    {
        MSG m;
        for (;;)
        {
            // Looks without removing, so the message is still there for the next GetMessageA or
            // PeekMessageA. A pending quit counts as a message and gives TRUE.
            if (NextMessage(&m, nullptr, 0, 0, false))
                return TRUE;
            long long wait = NextTimerWait(MyQueue());
            if (wait >= 0)
            {
                Sleep(static_cast<DWORD>(std::min<long long>(wait, 0x7FFFFFFF)));
                continue;
            }
            if (!platform::CurrentDesktop().WaitForInput())
                return FALSE;
        }
    }

    WINAPI_EXPORT BOOL WINAPI TranslateMessage(const MSG* lpMsg)
    {
        if (!lpMsg)
            return FALSE;
        UINT m = lpMsg->message;
        // Key releases answer TRUE though they yield no character; anything other than a key
        // message answers FALSE.
        if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
            return (m == WM_KEYUP || m == WM_SYSKEYUP) ? TRUE : FALSE;
        State& s = Ws();
        WCHAR ch = 0;
        bool unicode = false;
        // Bits 16 to 23 of lParam, the scan code: 0x001E0001 gives 0x1E. It is the key into
        // `injectedChars`, and 0 stands for no injected character.
        BYTE slot = static_cast<BYTE>((lpMsg->lParam >> 16) & 0xFF);
        auto injected = s.injectedChars.find(slot);
        if (slot && injected != s.injectedChars.end())
        {
            ch = injected->second;
            // Each injected character is used once. A later key press with the same code goes
            // through the layout again unless a new character has been stored.
            s.injectedChars.erase(injected);
            // Up to 0x7F the ANSI and UTF-16 values are the same, so only characters above that
            // need the mark.
            unicode = ch > 0x7F;
        }
        else
        {
            ch = LayoutChar(static_cast<UINT>(lpMsg->wParam));
        }
        // The character goes to the posted list, which is read before input, so it arrives ahead
        // of a WM_KEYUP still waiting there. Keys without a character post nothing.
        if (ch)
            Post(lpMsg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, lpMsg->lParam, unicode);
        return TRUE;
    }

    WINAPI_EXPORT LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
    {
        if (!lpMsg)
            return 0;
        // Handled before the window lookup, because a timer with a callback may have no window.
        if (lpMsg->message == WM_TIMER && lpMsg->lParam)
        {
            auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
            return 0;
        }
        Window* w = Find(lpMsg->hwnd);
        if (!w)
        {
            if (lpMsg->hwnd)
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A message counts as UTF-16 only if it equals the last one retrieved in window, number
        // and both parameters; one built or changed by hand goes out as ANSI. This is settled
        // before the call, since the window procedure may retrieve messages itself and overwrite
        // `retrieved`.
        const MSG& last = Ws().retrieved;
        bool unicode = Ws().retrievedUnicode && last.hwnd == lpMsg->hwnd &&
                       last.message == lpMsg->message && last.wParam == lpMsg->wParam &&
                       last.lParam == lpMsg->lParam;
        LRESULT r =
            CallProc(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, unicode);
        // The window is looked up again by handle because its procedure may have destroyed it,
        // which would leave `w` dangling.
        if (lpMsg->message == WM_PAINT)
        {
            // A window procedure that did not paint is validated, so that WM_PAINT does not
            // come back for ever.
            if (Window* after = Find(lpMsg->hwnd))
                SetRectEmpty(&after->invalid);
        }
        return r;
    }

    WINAPI_EXPORT DWORD WINAPI GetQueueStatus(UINT flags)
    {
        ThreadQueue& q = MyQueue();
        DWORD status = 0;
        if (!q.posted.empty())
            status |= QS_POSTMESSAGE;
        if (DueTimer(q, nullptr))
            status |= QS_TIMER;
        // Input that is neither a key message nor a mouse move is reported as QS_MOUSEBUTTON.
        for (const QueuedMessage& m : q.input)
        {
            if (m.msg.message >= WM_KEYFIRST && m.msg.message <= WM_KEYLAST)
                status |= QS_KEY;
            else if (m.msg.message == WM_MOUSEMOVE)
                status |= QS_MOUSEMOVE;
            else
                status |= QS_MOUSEBUTTON;
        }
        if (q.quit)
            status |= QS_POSTMESSAGE;
        if (WindowToPaint(nullptr))
            status |= QS_PAINT;
        // No record is kept of what is new since the last call, so both halves of the result carry
        // the same bits: QS_KEY (1) alone gives 0x00010001.
        status &= flags;
        return MAKELONG(status, status);
    }

    WINAPI_EXPORT DWORD WINAPI GetMessageTime(void)
    {
        return MyQueue().lastTime;
    }

    WINAPI_EXPORT DWORD WINAPI GetMessagePos(void)
    {
        POINT p = MyQueue().lastPos;
        // x is in the low word and y in the high one: (300, 200) gives 0x00C8012C. Each keeps 16
        // bits, so a reader has to sign-extend them to get negative coordinates back.
        return static_cast<DWORD>(MAKELONG(p.x, p.y));
    }

    WINAPI_EXPORT BOOL WINAPI InSendMessage(void)
    {
        // Sent messages never cross threads here, so none is an inter-thread send.
        return FALSE;
    }

    WINAPI_EXPORT UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse,
                                           TIMERPROC lpTimerFunc)
    {
        State& s = Ws();
        if (hWnd && !Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The documented limits: at least USER_TIMER_MINIMUM (10 ms), at most 0x7FFFFFFF.
        uElapse = std::clamp<UINT>(uElapse, 10, 0x7FFFFFFF);
        // The timer belongs to the thread of its window, whoever sets it, because NextMessage
        // looks only at the timers of its own thread.
        ThreadQueue& q = hWnd ? Queue(Find(hWnd)->thread) : MyQueue();
        if (!hWnd)
        {
            // Without a window the system chooses the id (unless an existing one is renewed).
            bool known = false;
            for (const Timer& t : q.timers)
                known = known || (!t.hwnd && t.id == nIDEvent);
            if (!known)
                nIDEvent = s.nextTimerId++;
        }
        // Setting a timer again with the same window and id restarts it in place with the new
        // period and callback, so no second one is added.
        for (Timer& t : q.timers)
            if (t.hwnd == hWnd && t.id == nIDEvent)
            {
                t.elapse = uElapse;
                t.due = GetTickCount64() + uElapse;
                t.proc = lpTimerFunc;
                // Zero would mean failure, so a window's timer with id 0 answers 1. The timer
                // itself keeps id 0, and that is the id WM_TIMER carries and KillTimer needs.
                return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
            }
        Timer t;
        t.hwnd = hWnd;
        t.id = nIDEvent;
        t.elapse = uElapse;
        t.due = GetTickCount64() + uElapse;
        t.proc = lpTimerFunc;
        q.timers.push_back(t);
        return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
    }

    // Searches the queues of all threads, since SetTimer may have put the timer in that of another
    // thread. WM_TIMER is made only on retrieval, so a removed timer leaves none waiting in the
    // queue.
    WINAPI_EXPORT BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
    {
        for (auto& [thread, q] : Ws().queues)
        {
            auto it =
                std::find_if(q.timers.begin(), q.timers.end(),
                             [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
            if (it == q.timers.end())
                continue;
            q.timers.erase(it);
            return TRUE;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
