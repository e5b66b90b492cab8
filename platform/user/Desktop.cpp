// The process's desktop and the scripted desktop that tests drive.
#include "platform/user/Desktop.h"

#include "platform/user/WindowSystem.h"
#include "platform/win/TestSupport.h"

#include <algorithm>

namespace platform
{
namespace
{
// The first button of each MB_ button group (MB_OK .. MB_CANCELTRYCONTINUE): IDOK, IDOK,
// IDABORT, IDYES, IDYES, IDRETRY, IDCANCEL.
int FirstButton(UINT type)
{
    static const int first[] = {1, 1, 3, 6, 6, 4, 2};
    UINT group = type & 0x0F;
    return group < 7 ? first[group] : 1;
}

// The next scripted answer of a queue, taken from it; nothing when the script has run out.
template <typename T> std::optional<T> TakeNext(std::deque<T>& queue)
{
    if (queue.empty())
        return std::nullopt;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
}

Desktop* g_desktop = nullptr;

// Each test starts with the scripted desktop, empty: a desktop a test installed does not
// outlive it.
void ResetDesktop()
{
    g_desktop = nullptr;
    DefaultScriptedDesktop().Reset();
}

const bool g_resetHook = test::AddResetHook(&ResetDesktop);
} // namespace

int ScriptedDesktop::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                UINT type)
{
    DesktopEvent e;
    e.kind = "MessageBox";
    e.text = text;
    e.caption = caption;
    e.type = type;
    e.owner = owner;
    e.answer = TakeNext(m_answers).value_or(FirstButton(type));
    m_journal.push_back(e);
    return e.answer;
}

UINT ScriptedDesktop::TrackPopupMenu(const MenuRequest& request)
{
    DesktopEvent e;
    e.kind = "Menu";
    e.type = request.flags;
    e.owner = request.owner;
    e.items = request.items;
    UINT choice = TakeNext(m_menuChoices).value_or(0);
    bool choosable = std::any_of(request.items.begin(), request.items.end(),
                                 [choice](const MenuItemRecord& item) {
                                     return !item.separator && !item.popup && item.id == choice &&
                                            !item.Grayed();
                                 });
    if (choice && !choosable)
    {
        e.answer = -static_cast<int>(choice);
        choice = 0;
    }
    else
    {
        e.answer = static_cast<int>(choice);
    }
    m_journal.push_back(e);
    return choice;
}

std::optional<std::string> ScriptedDesktop::FileDialog(const FileDialogRequest& request)
{
    DesktopEvent e;
    e.kind = "FileDialog";
    e.text = request.fileName;
    e.caption = request.title;
    e.type = request.flags;
    e.owner = request.owner;
    e.filter = request.filter;
    // A queued choice may itself be "cancelled" (no path).
    std::optional<std::string> choice = TakeNext(m_fileChoices).value_or(std::nullopt);
    e.answer = choice ? 1 : 2;
    e.path = choice.value_or("");
    m_journal.push_back(e);
    return choice;
}

int ScriptedDesktop::Dialog(const DialogRequest& request)
{
    DesktopEvent e;
    e.kind = "Dialog";
    e.caption = request.caption;
    e.type = request.templateId;
    e.owner = request.owner;
    e.controls = request.controls;
    e.answer = TakeNext(m_dialogAnswers).value_or(2); // IDCANCEL when the script has none
    m_journal.push_back(e);
    return e.answer;
}

void ScriptedDesktop::WindowChanged(HWND window, WindowChange change)
{
    // The text straight from the window table: no message reaches a window being destroyed.
    const user::Window* w = user::Find(window);
    m_windowJournal.push_back({window, change, w ? w->text : std::string()});
}

void ScriptedDesktop::Reset()
{
    m_answers.clear();
    m_menuChoices.clear();
    m_fileChoices.clear();
    m_dialogAnswers.clear();
    m_journal.clear();
    m_windowJournal.clear();
}

ScriptedDesktop& DefaultScriptedDesktop()
{
    static ScriptedDesktop desktop;
    return desktop;
}

Desktop& CurrentDesktop()
{
    return g_desktop ? *g_desktop : DefaultScriptedDesktop();
}

void SetDesktop(Desktop* desktop)
{
    g_desktop = desktop;
}
} // namespace platform
