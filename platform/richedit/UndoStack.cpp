// Undo commands and the undo stack of the rich edit engine.
#include "platform/richedit/UndoStack.h"

#include "platform/richedit/TextDocument.h"

namespace richedit
{
ReplaceCommand::ReplaceCommand(LONG start, RichText removed, LONG insertedLength, EditKind kind)
    : m_start(start), m_removed(std::move(removed)), m_insertedLength(insertedLength), m_kind(kind)
{
}

// The inserted text is sliced out before Replace overwrites it, since Redo has no other copy.
// After pure typing m_removed is empty, so the selection returned is a caret at m_start.
void ReplaceCommand::Undo(TextDocument& document, LONG& selStart, LONG& selEnd)
{
    m_inserted = document.Slice(m_start, m_start + m_insertedLength);
    document.Replace(m_start, m_start + m_insertedLength, m_removed);
    selStart = m_start;
    selEnd = m_start + static_cast<LONG>(m_removed.text.size());
}

void ReplaceCommand::Redo(TextDocument& document, LONG& selStart, LONG& selEnd)
{
    document.Replace(m_start, m_start + static_cast<LONG>(m_removed.text.size()), m_inserted);
    // The text is back in the document, and the next Undo slices it again.
    m_inserted = RichText();
    selStart = m_start;
    selEnd = m_start + m_insertedLength;
}

bool ReplaceCommand::Merge(const UndoCommand& next)
{
    const auto* other = dynamic_cast<const ReplaceCommand*>(&next);
    if (!other || m_kind != EditKind::Typing || other->m_kind != EditKind::Typing)
        return false;
    // Typing on right after the text typed so far.
    if (other->m_removed.text.empty() && other->m_start == m_start + m_insertedLength)
    {
        // Growing the length is enough because Undo reads the characters from the document: start
        // 5, length 3 absorbs a character typed at 8 and becomes length 4.
        m_insertedLength += other->m_insertedLength;
        return true;
    }
    return false;
}

void UndoStack::Push(std::unique_ptr<UndoCommand> command)
{
    // Cleared before the merge attempt, so typing that merges also ends redo; the undone commands
    // hold positions in the text as it was before this edit.
    m_undone.clear();
    if (m_mergeOpen && !m_commands.empty() && m_commands.back()->Merge(*command))
        return;
    if (m_limit == 0)
        return;
    m_commands.push_back(std::move(command));
    m_mergeOpen = true;
    if (m_commands.size() > m_limit)
        m_commands.erase(m_commands.begin());
}

void UndoStack::SetLimit(size_t limit)
{
    m_limit = limit;
    if (m_limit == 0)
        m_undone.clear();
    // The oldest steps are at the front: with 5 commands and a limit of 3, the first 2 go.
    if (m_commands.size() > m_limit)
        m_commands.erase(m_commands.begin(),
                         m_commands.begin() + static_cast<std::ptrdiff_t>(m_commands.size() - m_limit));
}

bool UndoStack::Undo(TextDocument& document, LONG& selStart, LONG& selEnd)
{
    if (m_commands.empty())
        return false;
    auto command = std::move(m_commands.back());
    m_commands.pop_back();
    command->Undo(document, selStart, selEnd);
    m_undone.push_back(std::move(command));
    // Typing after an undo must start its own step, not grow the command now on top.
    m_mergeOpen = false;
    return true;
}

bool UndoStack::Redo(TextDocument& document, LONG& selStart, LONG& selEnd)
{
    if (m_undone.empty())
        return false;
    auto command = std::move(m_undone.back());
    m_undone.pop_back();
    command->Redo(document, selStart, selEnd);
    m_commands.push_back(std::move(command));
    m_mergeOpen = false;
    return true;
}
} // namespace richedit
