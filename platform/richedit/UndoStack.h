// Undo and redo for the rich edit engine: each edit is a command that knows how to take itself
// back and make itself again; consecutive typing merges into one command, as one undo step.
#pragma once

#include "platform/richedit/RichText.h"

#include <memory>
#include <vector>

namespace richedit
{
class TextDocument;

// What kind of edit a command records; only typing merges with typing right after it.
enum class EditKind
{
    Typing,
    Other,
};

class WINAPI_EXPORT UndoCommand
{
public:
    virtual ~UndoCommand() = default;
    // Takes the edit back; returns the range to select afterwards.
    virtual void Undo(TextDocument& document, LONG& selStart, LONG& selEnd) = 0;
    // Makes the edit again after Undo; returns the range to select afterwards.
    virtual void Redo(TextDocument& document, LONG& selStart, LONG& selEnd) = 0;
    // Absorbs next into this command when they form one step (typing on at the end).
    virtual bool Merge(const UndoCommand& next) { return false; }
};

// An edit that replaced [start, start + removed.text.size()) by insertedLength characters: it
// keeps only the removed slice, and the inserted one while it is undone.
class WINAPI_EXPORT ReplaceCommand : public UndoCommand
{
public:
    ReplaceCommand(LONG start, RichText removed, LONG insertedLength, EditKind kind);
    void Undo(TextDocument& document, LONG& selStart, LONG& selEnd) override;
    void Redo(TextDocument& document, LONG& selStart, LONG& selEnd) override;
    bool Merge(const UndoCommand& next) override;

private:
    LONG m_start;
    RichText m_removed;
    LONG m_insertedLength;
    RichText m_inserted; // filled by Undo, for Redo
    EditKind m_kind;
};

class WINAPI_EXPORT UndoStack
{
public:
    // Records a command; merges it into the last one when both allow it and merging is on.
    // A new edit ends what could be redone.
    void Push(std::unique_ptr<UndoCommand> command);
    bool CanUndo() const { return !m_commands.empty(); }
    bool CanRedo() const { return !m_undone.empty(); }
    // Undoes the last step; false when there is nothing to undo.
    bool Undo(TextDocument& document, LONG& selStart, LONG& selEnd);
    // Makes the step undone last again; false when there is none.
    bool Redo(TextDocument& document, LONG& selStart, LONG& selEnd);
    void Clear()
    {
        m_commands.clear();
        m_undone.clear();
    }
    // Ends the current typing group: the next typing starts a new step (caret moves, clicks).
    void StopMerging() { m_mergeOpen = false; }
    // At most this many steps are kept (EM_SETUNDOLIMIT; 100 as the control starts); the
    // oldest go first. 0 turns undo off.
    void SetLimit(size_t limit);
    size_t Limit() const { return m_limit; }

private:
    size_t m_limit = 100;
    std::vector<std::unique_ptr<UndoCommand>> m_commands;
    std::vector<std::unique_ptr<UndoCommand>> m_undone; // the last undone on top
    bool m_mergeOpen = false;
};
} // namespace richedit
