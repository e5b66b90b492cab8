// TerminalDesktop: the desktop of the terminal host. Message boxes, popup menus, file dialogs
// and modal dialogs are printed (code-page texts shown as UTF-8) and answered with a line read
// from the terminal. A progress window (a top-level window with a progress bar) is shown as the
// terminal's live line while it is visible; Esc typed at the keyboard, or a Cancel pressed
// through the terminal, reaches it when it next looks for input.
#pragma once

#include "host/Terminal.h"
#include "platform/user/Desktop.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host
{
class TerminalDesktop : public platform::Desktop
{
public:
    explicit TerminalDesktop(Terminal& terminal) : m_terminal(terminal) {}

    // Prints caption, text, icon and buttons; reads a button by number or name. An empty line
    // (or the end of the input) presses the default button.
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    // Prints the items, numbered; reads a number. An empty line or 0 dismisses the menu.
    UINT TrackPopupMenu(const platform::MenuRequest& request) override;
    // Prints title, filter and initial name; reads a path (a Windows path such as
    // "C:\docs\a.rtf" or a host path). An empty line cancels.
    std::optional<std::string> FileDialog(const platform::FileDialogRequest& request) override;
    // Prints the dialog's texts and buttons; reads a button by number. An empty line closes the
    // dialog as Esc does (IDCANCEL).
    int Dialog(const platform::DialogRequest& request) override;
    // The control waits for input: the handler (when set) reads and queues some; false when
    // none will come.
    bool WaitForInput() override { return m_inputHandler ? m_inputHandler() : false; }
    // While a progress window is shown: a Cancel pressed through the terminal becomes a click
    // on the window's button, and Esc typed at the keyboard an Esc key press, both queued.
    bool PollInput() override;
    // Draws the live line of a progress window as it is shown and changes; ends it when the
    // window is hidden or destroyed:
    //   [progress] Caption [#####...............]  25% message (its lines joined)
    void WindowChanged(HWND window, platform::WindowChange change) override;

    void SetInputHandler(std::function<bool()> handler) { m_inputHandler = std::move(handler); }
    // Called when a question (message box, menu, file dialog, modal dialog) has been printed and
    // before its answer is read, while its window is on the screen.
    void SetQuestionHook(std::function<void()> hook) { m_questionHook = std::move(hook); }

private:
    struct Choice
    {
        std::string label; // UTF-8
        bool enabled = true;
    };
    // Reads the number (1-based) or the label of an enabled choice. Nothing for an empty line
    // or the end of the input. A wrong answer is explained; a person is asked again, a script's
    // wrong answer counts as an empty line (so that its next lines stay commands).
    std::optional<size_t> Ask(const std::vector<Choice>& choices, const std::string& prompt);

    void EndProgressLine();

    Terminal& m_terminal;
    std::function<bool()> m_inputHandler;
    std::function<void()> m_questionHook;
    HWND m_progress = nullptr;  // the progress window shown as the live line
    std::string m_progressLine; // as last drawn
};
} // namespace host
