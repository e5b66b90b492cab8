// Small pieces the loaders share: the wait cursor held for a scope, and the source that
// EditStreamInString reads a text from.
#pragma once

#include "platform/mfc/CCmdTarget.h"

#include <string_view>

// Shows the wait cursor until End or the end of the scope, whichever comes first, so that
// every way out of a loader takes it away.
class WaitCursor
{
public:
    explicit WaitCursor(CCmdTarget& target) : m_target(&target) { m_target->BeginWaitCursor(); }
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void End()
    {
        if (m_target != nullptr)
            m_target->EndWaitCursor();
        m_target = nullptr;
    }

private:
    CCmdTarget* m_target;
};

// The text being streamed in and how many of its bytes the editor has taken. The editor only
// reads it, and nothing runs while it streams, so the text is read where it lies.
struct StringStreamSource
{
    std::string_view text;
    size_t delivered = 0;
};
