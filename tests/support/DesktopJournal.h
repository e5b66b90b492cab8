// The scripted desktop's journal as the tests read it.
#pragma once

#include "platform/user/Desktop.h"

#include <vector>

namespace wintest
{
// The message boxes shown since the journal was last cleared.
inline std::vector<platform::DesktopEvent> ShownMessageBoxes()
{
    std::vector<platform::DesktopEvent> out;
    for (const auto& e : platform::DefaultScriptedDesktop().Journal())
        if (e.kind == "MessageBox")
            out.push_back(e);
    return out;
}
} // namespace wintest
