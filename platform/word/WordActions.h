// What a Word does to its documents and to itself, whoever asks: the automation objects and
// the person at the screen act on an instance through these, so each sees what the other did.
#pragma once

#include "platform/word/WordInstance.h"

#include <string>

namespace platform::word
{
// Writes the document to the path through the safe writer (WriteDocumentFile, whose Word
// errors it throws); the document takes that name and is saved.
void SaveDocument(DocumentState& doc, const std::string& path);

// Closes a document and takes it out of its instance's list; a modified one is saved first
// when `saveChanges` says so. A closed document is left alone.
void CloseDocument(Instance& instance, DocumentState& doc, bool saveChanges);
void CloseAllDocuments(Instance& instance, bool saveChanges);

// Replaces the range by plain text in the format of the text it replaces: the document is
// modified and its selection is on the new text. Returns where the new text ends.
LONG ReplaceText(DocumentState& doc, CHARRANGE range, const std::u16string& with);

// Ends the instance: its documents are closed (saved first when `saveChanges` says so), it
// leaves the running-object table, and every later call on its objects fails
// (RPC_E_DISCONNECTED), as after a Word process has ended. The table lets go of its
// reference to the Application object here: a caller inside that object's member holds one.
void QuitInstance(Instance& instance, bool saveChanges);
} // namespace platform::word
