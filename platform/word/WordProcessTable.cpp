// The process-wide bookkeeping of the Word substitute: the instances started, the journal of
// calls, the faults and hooks tests arm. Each test root starts with all of it empty.
#include "platform/word/WordInstance.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/paths.h"

#include <map>
#include <mutex>

namespace platform::word
{
namespace
{
struct ProcessTable
{
    std::mutex mutex;
    int nextId = 1;
    std::vector<std::shared_ptr<Instance>> instances;
    std::vector<test::JournalEntry> journal;
    std::multimap<std::string, ArmedFault> faults;
    std::map<std::string, std::function<void()>> hooks;
    std::map<std::string, bool> answers;
    HRESULT creationFailure = S_OK;
};

ProcessTable& Table()
{
    static ProcessTable* table = new ProcessTable(); // outlives every static destructor
    return *table;
}

void ResetWordState()
{
    std::vector<std::shared_ptr<Instance>> old;
    std::map<std::string, std::function<void()>> hooks;
    {
        ProcessTable& t = Table();
        std::lock_guard lock(t.mutex);
        old.swap(t.instances);
        hooks.swap(t.hooks);
        t.nextId = 1;
        t.journal.clear();
        t.faults.clear();
        t.answers.clear();
        t.creationFailure = S_OK;
    }
    // Documents close (their windows go) outside the lock.
    for (const auto& instance : old)
        instance->documents.clear();
}
const bool g_resetHook = platform::test::AddResetHook(&ResetWordState);
} // namespace

std::shared_ptr<Instance> StartInstance()
{
    auto instance = std::make_shared<Instance>();
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    instance->id = t.nextId++;
    t.instances.push_back(instance);
    return instance;
}

std::vector<std::shared_ptr<Instance>> StartedInstances()
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    return t.instances;
}

size_t RecordCall(test::JournalEntry entry)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.journal.push_back(std::move(entry));
    return t.journal.size() - 1;
}

void SetCallResult(size_t index, HRESULT result)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (index < t.journal.size()) // the journal may have been cleared meanwhile
        t.journal[index].result = result;
}

std::optional<ArmedFault> TakeFault(const std::string& member)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.faults.find(member);
    if (it == t.faults.end())
        return std::nullopt;
    ArmedFault fault = it->second;
    t.faults.erase(it);
    return fault;
}

std::function<void()> HookFor(const std::string& member)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.hooks.find(member);
    return it == t.hooks.end() ? std::function<void()>() : it->second;
}

std::optional<bool> AnswerFor(const std::string& member)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.answers.find(member);
    return it == t.answers.end() ? std::nullopt : std::optional<bool>(it->second);
}

HRESULT CreationFailure()
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    return t.creationFailure;
}
} // namespace platform::word

namespace platform::word::test
{
std::vector<JournalEntry> Journal()
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    return t.journal;
}

void ClearJournal()
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.journal.clear();
}

void FailNextCall(const std::string& member, long wordError, const std::string& description)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.faults.emplace(member, ArmedFault{true, wordError, description, S_OK});
}

void FailNextCallWithStatus(const std::string& member, HRESULT status)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.faults.emplace(member, ArmedFault{false, 0, {}, status});
}

void AnswerCallsWith(const std::string& member, std::optional<bool> answer)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (answer)
        t.answers[member] = *answer;
    else
        t.answers.erase(member);
}

void SetCreationFailure(HRESULT status)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.creationFailure = status;
}

void SetCallHook(const std::string& member, std::function<void()> hook)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (hook)
        t.hooks[member] = std::move(hook);
    else
        t.hooks.erase(member);
}

std::vector<InstanceInfo> Instances()
{
    std::vector<InstanceInfo> out;
    for (const auto& i : StartedInstances())
    {
        InstanceInfo info;
        info.id = i->id;
        info.running = i->running;
        info.visible = i->visible;
        info.caption = FromUtf16(i->caption, CP_UTF8);
        for (const auto& d : i->documents)
            info.documents.push_back(d->fullName);
        out.push_back(std::move(info));
    }
    return out;
}

std::string SpoolFolder()
{
    return Root() + "/spool";
}
} // namespace platform::word::test
