// The desktop: the person at the screen. It answers message boxes (and, as the window system
// grows, menus and dialogs) and keeps a journal of what was shown.
#pragma once

#include "platform/win/wintypes.h"

#include <deque>
#include <string>
#include <vector>

namespace platform
{
class Desktop
{
public:
    virtual ~Desktop() = default;
    // Shows a message box (texts in the ANSI code page) and returns the button pressed (IDOK...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;
};

// One entry of the scripted desktop's journal.
struct DesktopEvent
{
    std::string kind; // "MessageBox", ...
    std::string text;
    std::string caption;
    UINT type = 0;
    HWND owner = nullptr;
};

// Answers from a queue of scripted replies and records everything shown. With an empty queue a
// message box is answered with its default button (IDOK for MB_OK, the first button otherwise).
class ScriptedDesktop : public Desktop
{
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<DesktopEvent>& Journal() const { return m_journal; }
    void ClearJournal() { m_journal.clear(); }

protected:
    std::deque<int> m_answers;
    std::vector<DesktopEvent> m_journal;
};

// The process's desktop. Starts as a scripted desktop; a host program installs its own.
Desktop& CurrentDesktop();
ScriptedDesktop& DefaultScriptedDesktop();
void SetDesktop(Desktop* desktop); // nullptr restores the scripted one
} // namespace platform
