// The process's desktop and the scripted desktop that tests drive.
#include "platform/user/Desktop.h"

namespace platform
{
namespace
{
// The first button of each MB_ button group (MB_OK .. MB_RETRYCANCEL): IDOK, IDOK, IDABORT,
// IDYES, IDYES, IDRETRY.
int FirstButton(UINT type)
{
    static const int first[] = {1, 1, 3, 6, 6, 4};
    UINT group = type & 0x0F;
    return group < 6 ? first[group] : 1;
}

Desktop* g_desktop = nullptr;
} // namespace

int ScriptedDesktop::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                UINT type)
{
    m_journal.push_back({"MessageBox", text, caption, type, owner});
    if (m_answers.empty())
        return FirstButton(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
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
