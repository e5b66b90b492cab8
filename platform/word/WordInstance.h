// The state of one started Word (what a separate Word process holds): its window's
// visibility and caption, its open documents, its place in the running-object table; and the
// process-wide bookkeeping of the substitute (instances, journal, armed faults and hooks).
#pragma once

#include "platform/word/EngineDocument.h"
#include "platform/word/WordPrint.h"
#include "platform/word/WordTestInterface.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::word
{
// One document open in an instance.
struct DocumentState
{
    std::string fullName; // the path it was opened or last saved under
    std::unique_ptr<EngineDocument> content = std::make_unique<EngineDocument>(); // none once closed
    bool readOnly = false;
    bool saved = true;
    bool closed = false;
    LONG selectionStart = 0;
    LONG selectionEnd = 0;
    PageMargins margins; // as the file read last set them; the engine keeps no page setup
};

struct Instance
{
    int id = 0;
    bool running = true;
    bool visible = false;
    std::u16string caption = u"Microsoft Word";
    bool displayScrollBars = true;
    DWORD rotCookie = 0;
    // Open documents in the order they were opened; the last one is the active document.
    std::vector<std::shared_ptr<DocumentState>> documents;
};

// A new instance with the next number, kept in the process's list of instances.
std::shared_ptr<Instance> StartInstance();
// The instances started in this process so far, in the order they started (quit ones too).
std::vector<std::shared_ptr<Instance>> StartedInstances();

// Journal and faults (thread-safe).
// Adds a call to the journal and returns its place there, for SetCallResult.
size_t RecordCall(test::JournalEntry entry);
void SetCallResult(size_t index, HRESULT result);
struct ArmedFault
{
    bool wordError = false;
    long number = 0;
    std::string description;
    HRESULT status = S_OK;
};
// Removes and returns the fault armed for the member, if any.
std::optional<ArmedFault> TakeFault(const std::string& member);
std::function<void()> HookFor(const std::string& member);
// The boolean a test set for the member's calls, if any.
std::optional<bool> AnswerFor(const std::string& member);
HRESULT CreationFailure();
} // namespace platform::word
