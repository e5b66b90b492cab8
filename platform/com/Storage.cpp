// Structured storage: compound files kept as one real file each (format in StorageNode.h),
// IStorage and IStream objects over them with direct and transacted modes, exclusive opening
// of elements, reverted objects after their element is destroyed or their parent is released,
// and StgCreateDocfile / StgOpenStorage / StgIsStorageFile.
//
// Writing: a transacted root writes its file when it commits; a direct root writes it when it
// commits and when it is finally released. A transacted storage inside makes its changes part
// of its parent when it commits. A compound file made without a name lives in the temp folder
// and is deleted on the final release of its root.
#include "platform/com/ComObject.h"
#include "platform/com/ComShared.h"
#include "platform/com/SnapshotEnum.h"
#include "platform/com/StorageNode.h"
#include "platform/com/ole2.h"
#include "platform/com/StreamRules.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/FileObject.h"
#include "platform/win/ReplaceHostFile.h"
#include "platform/win/paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// A limit in UTF-16 units, so a character outside the basic plane counts as two.
constexpr size_t kMaxNameLength = 31;
// 2,147,483,647 bytes, one short of 2 GiB. Write and SetSize in StreamObject both refuse to take a
// stream past it with STG_E_MEDIUMFULL.
constexpr uint64_t kMaxStreamSize = 0x7FFFFFFF;

// The low two bits of a mode hold the access as a number, not as flags: 0 reads, 1 writes, 2 does
// both. Testing single bits would therefore give wrong answers, so the value is compared whole.
bool CanWrite(DWORD mode)
{
    DWORD access = mode & 3;
    return access == STGM_WRITE || access == STGM_READWRITE;
}

// The unused access value 3 would count as readable here, which is why CheckElementMode and
// CheckRootMode turn it away before a mode is stored in an object.
bool CanRead(DWORD mode)
{
    return (mode & 3) != STGM_WRITE;
}

FILETIME NowFileTime()
{
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return t;
}

// Leaves the name in out as the caller spelled it; folding for lookups happens later, where a key
// is needed. On a refused name out may still hold the text, so callers use it only after success.
HRESULT CheckName(const OLECHAR* name, std::u16string& out)
{
    if (!name)
        return STG_E_INVALIDPOINTER;
    out.assign(name);
    if (out.empty() || out.size() > kMaxNameLength)
        return STG_E_INVALIDNAME;
    // These four characters are refused wherever they stand in the name, so "a/b" fails while a
    // control character at the front passes.
    for (char16_t c : out)
        if (c == u'\\' || c == u'/' || c == u':' || c == u'!')
            return STG_E_INVALIDNAME;
    return S_OK;
}

// Modes of elements inside a storage: valid access, exclusive sharing, no root-only flags.
HRESULT CheckElementMode(DWORD mode, bool stream)
{
    if ((mode & 3) == 3)
        return STG_E_INVALIDFLAG;
    // The sharing field is compared whole, so a mode that leaves it zero is refused too: an
    // element must be asked for with STGM_SHARE_EXCLUSIVE spelled out.
    if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE)
        return STG_E_INVALIDFLAG;
    if (mode & (STGM_DELETEONRELEASE | STGM_CONVERT | STGM_PRIORITY | STGM_SIMPLE))
        return STG_E_INVALIDFLAG;
    // Streams have no working copy of their own and write straight into their node, so transacted
    // mode is accepted for storages alone.
    if (stream && (mode & STGM_TRANSACTED))
        return STG_E_INVALIDFLAG;
    return S_OK;
}

// Gives a terminated copy that the receiver frees with CoTaskMemFree, or null when the allocation
// fails.
LPOLESTR CoTaskString(const std::u16string& s)
{
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (out)
    {
        std::copy(s.begin(), s.end(), out);
        out[s.size()] = 0;
    }
    return out;
}

// Shared by Stat on both object kinds and by the enumerator. The name is passed apart from the
// node because a root storage reports its file name instead of its node's name.
void FillStat(const StorageNode& node, const std::u16string& name, DWORD mode, DWORD flag,
              STATSTG* stat)
{
    // Clearing first leaves pwcsName null under STATFLAG_NONAME and gives zero to the fields not
    // set below, such as the supported locks.
    std::memset(stat, 0, sizeof *stat);
    if (!(flag & STATFLAG_NONAME))
        stat->pwcsName = CoTaskString(name);
    stat->type = node.isStorage ? STGTY_STORAGE : STGTY_STREAM;
    stat->cbSize.QuadPart = node.isStorage ? 0 : node.data.size();
    stat->mtime = node.mtime;
    stat->ctime = node.ctime;
    stat->atime = node.atime;
    stat->grfMode = mode;
    stat->clsid = node.clsid;
    stat->grfStateBits = node.stateBits;
}

// The files of open compound files in this process, for share checks.
struct OpenFile
{
    std::string path;
    DWORD mode;
};
// Guards g_openFiles, which objects on different threads may reach through ClaimFile and
// ReleaseFile.
std::mutex g_filesMutex;
// One entry for each successful ClaimFile, so a file opened by two readers stands here twice.
std::vector<OpenFile> g_openFiles;

// Two openings go together only when both just read and neither asks for exclusive or deny-read
// sharing. Two readers with STGM_SHARE_DENY_WRITE pass; a reader and a writer conflict even if
// both say STGM_SHARE_DENY_NONE.
bool ShareConflict(DWORD a, DWORD b)
{
    auto exclusiveish = [](DWORD m)
    {
        DWORD share = m & 0x70;
        return share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ;
    };
    return CanWrite(a) || CanWrite(b) || exclusiveish(a) || exclusiveish(b);
}

// The check and the new entry happen under one lock, so two callers cannot both find the file
// free. Paths are compared as exact strings, and a successful claim must be matched by one
// ReleaseFile.
bool ClaimFile(const std::string& path, DWORD mode)
{
    std::lock_guard lock(g_filesMutex);
    for (const OpenFile& f : g_openFiles)
        if (f.path == path && ShareConflict(f.mode, mode))
            return false;
    g_openFiles.push_back(OpenFile{path, mode});
    return true;
}

// Takes out one entry, not all with that path, because other readers may still hold theirs. Which
// one goes does not matter: entries sharing a path are by ShareConflict all plain readers and
// conflict with the same later modes.
void ReleaseFile(const std::string& path)
{
    std::lock_guard lock(g_filesMutex);
    for (auto it = g_openFiles.begin(); it != g_openFiles.end(); ++it)
        if (it->path == path)
        {
            g_openFiles.erase(it);
            return;
        }
}

// Through a temporary file made new beside the file, so that a failed write leaves the old
// file whole and nothing already at a temporary name (a planted link least of all) is written.
HRESULT WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The Win32 last error is read straight after the failure, before another call can change it,
    // to tell a full disk from other write faults.
    if (platform::ReplaceHostFile(path, bytes, 0666))
        return S_OK;
    return GetLastError() == ERROR_DISK_FULL ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

// The host path of a compound file's name; a name whose symbolic links lead out of the
// platform root is refused as the file calls refuse it.
HRESULT MapFileName(const OLECHAR* pwcsName, std::string& hostPath)
{
    return platform::MapInsideRoot(NarrowFromOle(pwcsName).c_str(), hostPath) ? S_OK
                                                                              : STG_E_ACCESSDENIED;
}

class StorageObject;

// What a storage knows of the objects opened on its elements.
class OpenElement
{
public:
    virtual ~OpenElement() = default;
    // The element was destroyed or its parent let go: every later call fails STG_E_REVERTED.
    virtual void Invalidate() = 0;

    // A plain pointer without a reference, so an open child does not keep its parent alive. The
    // parent sets it to null when it lets the child go; otherwise the child's destructor would
    // call Detach on a storage that is gone.
    StorageObject* m_parent = nullptr;
    // The node as it stands in the parent's working tree. IsOpen and InvalidateOpen compare this
    // pointer to find the objects open on an element, so it must stay the same node while the
    // object is attached.
    std::shared_ptr<StorageNode> m_node;
    // Set once by Invalidate and not cleared again, so a reverted object stays unusable until it
    // is released.
    bool m_reverted = false;
};

struct RootFile
{
    // Serves as the key in g_openFiles as well as the place to write, so it must not change
    // between ClaimFile and ReleaseFile.
    std::string hostPath;
    std::u16string name; // as Stat reports it
    // True for temporary files and for files opened with STGM_DELETEONRELEASE; Close then removes
    // the file after the last write.
    bool deleteOnRelease = false;
};

// A storage works on two trees: m_node, its place in the parent's tree or the file's committed
// root, and m_work, which its methods read and change. In direct mode both are the same node, so
// an edit shows in the parent at once. In transacted mode m_work is a clone; Commit assigns it
// back to m_node and Revert clones m_node afresh. Opened children sit on nodes of m_work and are
// listed in m_children.
class StorageObject final : public ComObject<StorageObject, IStorage>, public OpenElement
{
public:
    StorageObject(StorageObject* parent, std::shared_ptr<StorageNode> base, DWORD mode,
                  std::unique_ptr<RootFile> root)
        : m_mode(mode), m_transacted((mode & STGM_TRANSACTED) != 0), m_root(std::move(root))
    {
        m_parent = parent;
        m_node = std::move(base);
        // Depends on m_node being set on the line above: the clone is taken from it, or the
        // pointer is shared with it.
        m_work = m_transacted ? CloneNode(*m_node) : m_node;
    }

    // IStorage
    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                           DWORD reserved2, IStream** ppstm) override;
    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                                         DWORD reserved2, IStream** ppstm) override;
    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                            DWORD reserved2, IStorage** ppstg) override;
    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority,
                                          DWORD grfMode, SNB snbExclude, DWORD reserved,
                                          IStorage** ppstg) override;
    HRESULT STDMETHODCALLTYPE CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                                     IStorage* pstgDest) override;
    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                            const OLECHAR* pwcsNewName, DWORD grfFlags) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                           IEnumSTATSTG** ppenum) override;
    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* pwcsName) override;
    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* pwcsOldName,
                                            const OLECHAR* pwcsNewName) override;
    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                              const FILETIME* patime,
                                              const FILETIME* pmtime) override;
    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) override;
    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD grfStateBits, DWORD grfMask) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

    // Reaches the whole subtree, since each child storage passes the call on to its own children.
    // A nested object would otherwise go on writing into a tree that no longer belongs to a file.
    void Invalidate() override
    {
        m_reverted = true;
        InvalidateChildren();
    }

    // Keeps a plain pointer without a reference. StreamObject attaches itself in its constructor,
    // while a child storage is attached by MakeStorage.
    void Attach(OpenElement* child) { m_children.push_back(child); }
    void Detach(OpenElement* child)
    {
        m_children.erase(std::remove(m_children.begin(), m_children.end(), child),
                         m_children.end());
    }
    DWORD Mode() const { return m_mode; }
    // Called after a commit below: writes the file when no transacted storage lies between.
    HRESULT PropagateCommit();

    ~StorageObject() override { Close(); }

private:
    HRESULT Usable() const { return m_reverted ? STG_E_REVERTED : S_OK; }
    // This is how exclusive opening of elements is enforced. Looking at direct children is enough,
    // because a child storage invalidates everything below it when it closes, so nothing deeper
    // can be open without it.
    bool IsOpen(const std::shared_ptr<StorageNode>& node) const
    {
        for (OpenElement* child : m_children)
            if (child->m_node == node)
                return true;
        return false;
    }
    void InvalidateOpen(const std::shared_ptr<StorageNode>& node)
    {
        // Gathered first because Detach changes m_children, which would break the loop over it.
        // There can be several victims: clones of a stream share its node.
        std::vector<OpenElement*> victims;
        for (OpenElement* child : m_children)
            if (child->m_node == node)
                victims.push_back(child);
        for (OpenElement* child : victims)
        {
            child->Invalidate();
            child->m_parent = nullptr;
            Detach(child);
        }
    }
    void InvalidateChildren()
    {
        std::vector<OpenElement*> children;
        // The list is emptied before the children are told, so it holds no pointer to an object
        // that has been let go.
        children.swap(m_children);
        for (OpenElement* child : children)
        {
            child->Invalidate();
            child->m_parent = nullptr;
        }
    }
    // Writes m_node, not m_work, so changes in a transacted root that have not been committed stay
    // out of the file. Needs m_root, which only a root has.
    HRESULT WriteFile() { return WriteWholeFile(m_root->hostPath, SerializeDocfile(*m_node)); }
    void Close()
    {
        // A transacted root skips this write, and its uncommitted changes are dropped with m_work.
        if (m_root && !m_reverted && !m_transacted)
            WriteFile();
        // Children may outlive this object because they hold no reference to it. They are cut
        // loose here, so their later calls fail with STG_E_REVERTED instead of reaching a dead
        // parent.
        InvalidateChildren();
        if (m_parent)
            m_parent->Detach(this);
        if (m_root)
        {
            ReleaseFile(m_root->hostPath);
            if (m_root->deleteOnRelease)
                std::remove(m_root->hostPath.c_str());
        }
    }
    // Create or open an element as an object of this storage.
    HRESULT MakeStream(const OLECHAR* name, DWORD mode, bool create, bool reservedGiven,
                       IStream** ppstm);
    HRESULT MakeStorage(const OLECHAR* name, DWORD mode, bool create, bool reservedGiven,
                        IStorage** ppstg);
    // Creates or opens a child after the checks common to streams and storages.
    HRESULT PrepareChild(const OLECHAR* name, DWORD mode, bool stream, bool create,
                         std::u16string& checked, std::shared_ptr<StorageNode>& node);

    DWORD m_mode;
    bool m_transacted;
    std::unique_ptr<RootFile> m_root; // set on the root storage of a file
    // The tree that lookups, edits, Stat and enumeration use; the same node as m_node in direct
    // mode, a private clone in transacted mode.
    std::shared_ptr<StorageNode> m_work;
    // Objects now open on elements of m_work, not owned. An object leaves the list when it is
    // destroyed, when its element is destroyed, or when this storage reverts or closes.
    std::vector<OpenElement*> m_children;
};

// Reads and writes go straight to the bytes of the shared node, so there is no buffer to flush.
// The object itself adds just a mode and a seek position; clones therefore see one another's data
// but move independently.
class StreamObject final : public ComObject<StreamObject, IStream>, public OpenElement
{
public:
    StreamObject(StorageObject* parent, std::shared_ptr<StorageNode> node, DWORD mode)
        : m_mode(mode)
    {
        m_parent = parent;
        m_node = std::move(node);
        parent->Attach(this);
    }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (m_reverted)
            return STG_E_REVERTED;
        if (!pv)
            return STG_E_INVALIDPOINTER;
        if (!CanRead(m_mode))
            return STG_E_ACCESSDENIED;
        const std::vector<BYTE>& data = m_node->data;
        // A position past the end must give zero here, since the unsigned subtraction would
        // otherwise wrap to a huge count.
        uint64_t available = m_position < data.size() ? data.size() - m_position : 0;
        // A short read is not an error. With 10 bytes of data, position 8 and cb 5, available is
        // 2, so two bytes are copied, the position becomes 10 and the result is S_OK. Callers must
        // look at the count.
        ULONG n = static_cast<ULONG>(std::min<uint64_t>(cb, available));
        if (n)
            std::memcpy(pv, data.data() + m_position, n);
        m_position += n;
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (m_reverted)
            return STG_E_REVERTED;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!CanWrite(m_mode))
            return STG_E_ACCESSDENIED;
        if (m_position + cb > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        std::vector<BYTE>& data = m_node->data;
        try
        {
            // Writing past the end grows the data and fills the gap with zeros. With 10 bytes of
            // data, position 20 and cb 5, the size becomes 25 and bytes 10 to 19 are zero.
            if (data.size() < m_position + cb)
                data.resize(m_position + cb);
        }
        catch (const std::bad_alloc&)
        {
            // Nothing has changed at this point: a failed resize leaves the old bytes, and the
            // position has not moved yet.
            return STG_E_MEDIUMFULL;
        }
        if (cb)
            std::memcpy(data.data() + m_position, pv, cb);
        m_position += cb;
        m_node->mtime = NowFileTime();
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* newPosition) override
    {
        if (m_reverted)
            return STG_E_REVERTED;
        return platform::SeekStream(m_position, m_node->data.size(), move, origin, newPosition);
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override
    {
        if (m_reverted)
            return STG_E_REVERTED;
        if (!CanWrite(m_mode))
            return STG_E_ACCESSDENIED;
        if (size.QuadPart > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        try
        {
            // Growth adds zero bytes. The position is left alone, so after shrinking it can lie
            // past the end; Read then gives nothing and Write fills the gap.
            m_node->data.resize(size.QuadPart);
        }
        catch (const std::bad_alloc&)
        {
            return STG_E_MEDIUMFULL;
        }
        m_node->mtime = NowFileTime();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override
    {
        if (m_reverted)
        {
            // Refused before anything else, as every call on a reverted stream is.
            if (pcbRead)
                pcbRead->QuadPart = 0;
            if (pcbWritten)
                pcbWritten->QuadPart = 0;
            return STG_E_REVERTED;
        }
        const std::vector<BYTE>& data = m_node->data;
        // Measured once before copying begins, from the current position to the end of the data as
        // it is now.
        uint64_t available = m_position < data.size() ? data.size() - m_position : 0;
        // Through Read, so that a stream opened for writing only gives nothing away.
        return platform::CopyStreamTo(this, available, dest, cb, pcbRead, pcbWritten);
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override
    {
        if (m_reverted)
            return STG_E_REVERTED;
        // The bytes are already in the node, so committing a stream means asking the storages
        // above to bring the file up to date. If a transacted storage lies on the way, the call
        // succeeds without writing.
        return m_parent ? m_parent->PropagateCommit() : S_OK;
    }
    // Writes take effect in the node at once, so there is nothing to undo on a live stream.
    HRESULT STDMETHODCALLTYPE Revert() override { return m_reverted ? STG_E_REVERTED : S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return m_reverted ? STG_E_REVERTED : STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return m_reverted ? STG_E_REVERTED : STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        if (!pstatstg)
            return STG_E_INVALIDPOINTER;
        if (m_reverted)
            return STG_E_REVERTED;
        FillStat(*m_node, m_node->name, m_mode, grfStatFlag, pstatstg);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        // A clone has to be attached to the parent so that it is invalidated with the element;
        // without a parent none can be made.
        if (m_reverted || !m_parent)
            return STG_E_REVERTED;
        // Made directly and not through PrepareChild, whose IsOpen check would refuse a second
        // object on the same node. The clone takes over mode and position as they are now.
        auto* clone = new StreamObject(m_parent, m_node, m_mode);
        clone->m_position = m_position;
        *ppstm = clone;
        return S_OK;
    }

    void Invalidate() override { m_reverted = true; }

    ~StreamObject() override
    {
        if (m_parent)
            m_parent->Detach(this);
    }

private:
    DWORD m_mode;
    uint64_t m_position = 0;
};

// A storage's elements as EnumElements hands them out: each as a STATSTG with its name.
struct ElementPolicy
{
    using Out = STATSTG;
    // Holding and dropping need no work because the shared_ptr in the snapshot keeps the node
    // alive.
    static void Hold(const std::shared_ptr<StorageNode>&) {}
    static void Drop(const std::shared_ptr<StorageNode>&) {}
    static void HandOut(const std::shared_ptr<StorageNode>& node, STATSTG* out)
    {
        // STATFLAG_DEFAULT asks for the name, so the caller of the enumerator owns a pwcsName
        // string for each item it receives and must free it.
        FillStat(*node, node->name, 0, STATFLAG_DEFAULT, out);
    }
    static constexpr HRESULT kInvalidPointer = STG_E_INVALIDPOINTER;
    static constexpr bool kCountNeedsFetched = true;
};
using ElementEnumerator = SnapshotEnum<IEnumSTATSTG, std::shared_ptr<StorageNode>, ElementPolicy>;

// Matches by folded name, the same rule as lookups in a storage. The list ends with a null
// pointer, and a null list excludes nothing.
bool IsExcluded(SNB snb, const std::u16string& name)
{
    if (!snb)
        return false;
    std::u16string folded = FoldElementName(name);
    for (OLECHAR** p = snb; *p; ++p)
        if (FoldElementName(*p) == folded)
            return true;
    return false;
}

HRESULT CopyNodeInto(const StorageNode& source, IStorage* dest, bool skipStorages, bool skipStreams,
                     SNB exclude);

// Copies one element under a name into any storage, through the storage's interface.
HRESULT CopyElementInto(const StorageNode& element, const std::u16string& name, IStorage* dest)
{
    // STGM_CREATE makes an element of the same name in the destination give way to the copy,
    // unless the destination refuses. Exclusive sharing is what CheckElementMode demands.
    DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    HRESULT hr;
    if (element.isStorage)
    {
        IStorage* sub = nullptr;
        hr = dest->CreateStorage(name.c_str(), mode, 0, 0, &sub);
        if (FAILED(hr))
            return hr;
        // Filters apply to the top level of a copy alone: below it, storages and streams are both
        // taken and no names are excluded.
        hr = CopyNodeInto(element, sub, false, false, nullptr);
        // Passes the finished substorage on to its parent before release. After a failed copy the
        // commit is skipped, but the release still happens.
        if (SUCCEEDED(hr))
            hr = sub->Commit(STGC_DEFAULT);
        sub->Release();
        return hr;
    }
    IStream* stream = nullptr;
    hr = dest->CreateStream(name.c_str(), mode, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    hr = stream->Write(element.data.data(), static_cast<ULONG>(element.data.size()), &written);
    stream->Release();
    return hr;
}

// Copies a storage node's class and elements into any storage.
HRESULT CopyNodeInto(const StorageNode& source, IStorage* dest, bool skipStorages, bool skipStreams,
                     SNB exclude)
{
    // The class goes first, so a destination that cannot be written is refused before elements are
    // made in it.
    HRESULT hr = dest->SetClass(source.clsid);
    if (FAILED(hr))
        return hr;
    for (const auto& [key, child] : source.children)
    {
        if (IsExcluded(exclude, child->name) || (child->isStorage ? skipStorages : skipStreams))
            continue;
        hr = CopyElementInto(*child, child->name, dest);
        // The first failure ends the copy; elements copied before it stay in the destination.
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Holds the rules common to creating and opening, and on success returns the node the new object
// will sit on. The caller must make and attach that object right away, since IsOpen sees an
// element as taken only through an attached child.
HRESULT StorageObject::PrepareChild(const OLECHAR* name, DWORD mode, bool stream, bool create,
                                    std::u16string& checked, std::shared_ptr<StorageNode>& node)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    hr = CheckName(name, checked);
    if (FAILED(hr))
        return hr;
    hr = CheckElementMode(mode, stream);
    if (FAILED(hr))
        return hr;
    // An element cannot be given more access than its storage has: STGM_READWRITE inside a
    // read-only storage is refused, and so is STGM_READ inside a write-only one.
    if ((CanWrite(mode) && !CanWrite(m_mode)) || (CanRead(mode) && !CanRead(m_mode)))
        return STG_E_ACCESSDENIED;
    std::shared_ptr<StorageNode> existing = m_work->Child(checked);
    if (!create)
    {
        // The kind must match as well as the name. Opening a storage as a stream has isStorage and
        // stream both true, so it is reported as not found.
        if (!existing || existing->isStorage == stream)
            return STG_E_FILENOTFOUND;
        if (IsOpen(existing))
            return STG_E_ACCESSDENIED;
        node = existing;
        return S_OK;
    }
    // Needed beside the access check above, because creating changes this storage even when the
    // new element is asked for with STGM_READ.
    if (!CanWrite(m_mode))
        return STG_E_ACCESSDENIED;
    if (existing)
    {
        if (!(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        if (IsOpen(existing))
            return STG_E_ACCESSDENIED;
        // The old element goes with everything below it. It must be erased before the emplace
        // further down, which would leave an existing entry in place and drop the new node.
        m_work->children.erase(FoldElementName(checked));
    }
    node = std::make_shared<StorageNode>();
    node->isStorage = !stream;
    node->name = checked;
    node->ctime = node->mtime = NowFileTime();
    // Stored under the folded name, while node->name keeps the caller's spelling for Stat and
    // enumeration.
    m_work->children.emplace(FoldElementName(checked), node);
    m_work->mtime = node->ctime;
    return S_OK;
}

// Clears the output before the other checks, so the caller gets null on failure. The StreamObject
// constructor attaches the new stream to this storage.
HRESULT StorageObject::MakeStream(const OLECHAR* name, DWORD mode, bool create, bool reservedGiven,
                                  IStream** ppstm)
{
    if (!ppstm)
        return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    if (reservedGiven)
        return STG_E_INVALIDPARAMETER;
    std::u16string checked;
    std::shared_ptr<StorageNode> node;
    HRESULT hr = PrepareChild(name, mode, true, create, checked, node);
    if (FAILED(hr))
        return hr;
    *ppstm = new StreamObject(this, node, mode);
    return S_OK;
}

HRESULT StorageObject::MakeStorage(const OLECHAR* name, DWORD mode, bool create, bool reservedGiven,
                                   IStorage** ppstg)
{
    if (!ppstg)
        return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    if (reservedGiven)
        return STG_E_INVALIDPARAMETER;
    std::u16string checked;
    std::shared_ptr<StorageNode> node;
    HRESULT hr = PrepareChild(name, mode, false, create, checked, node);
    if (FAILED(hr))
        return hr;
    auto* child = new StorageObject(this, node, mode, nullptr);
    // The StorageObject constructor does not attach itself, so without this call the child would
    // miss invalidation and its element could be opened twice.
    Attach(child);
    *ppstg = child;
    return S_OK;
}

HRESULT StorageObject::CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                    DWORD reserved2, IStream** ppstm)
{
    return MakeStream(pwcsName, grfMode, true, reserved1 || reserved2, ppstm);
}

HRESULT StorageObject::OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                                  DWORD reserved2, IStream** ppstm)
{
    return MakeStream(pwcsName, grfMode, false, reserved1 || reserved2, ppstm);
}

HRESULT StorageObject::CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                     DWORD reserved2, IStorage** ppstg)
{
    return MakeStorage(pwcsName, grfMode, true, reserved1 || reserved2, ppstg);
}

// Opening with a priority storage or an exclusion list is not supported.
HRESULT StorageObject::OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                   SNB snbExclude, DWORD reserved, IStorage** ppstg)
{
    // A null ppstg is let through to MakeStorage, which reports it as an invalid pointer.
    if (ppstg && (pstgPriority || snbExclude))
    {
        *ppstg = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    return MakeStorage(pwcsName, grfMode, false, reserved != 0, ppstg);
}

HRESULT StorageObject::CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                              IStorage* pstgDest)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    if (!pstgDest)
        return STG_E_INVALIDPOINTER;
    // Catches a copy onto this very object. A storage inside this one is allowed as destination
    // and is handled by the snapshot below.
    if (pstgDest == static_cast<IStorage*>(this))
        return STG_E_ACCESSDENIED;
    if (ciidExclude && !rgiidExclude)
        return STG_E_INVALIDPOINTER;
    bool skipStorages = false, skipStreams = false;
    // Only these two interfaces have an effect: excluding IID_IStorage skips substorages and
    // excluding IID_IStream skips streams. Other identifiers in the list are ignored.
    for (DWORD i = 0; i < ciidExclude; ++i)
    {
        skipStorages = skipStorages || rgiidExclude[i] == IID_IStorage;
        skipStreams = skipStreams || rgiidExclude[i] == IID_IStream;
    }
    // A snapshot, so that copying into a storage inside this one cannot run on forever.
    std::shared_ptr<StorageNode> snapshot = CloneNode(*m_work);
    return CopyNodeInto(*snapshot, pstgDest, skipStorages, skipStreams, snbExclude);
}

HRESULT StorageObject::MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                     const OLECHAR* pwcsNewName, DWORD grfFlags)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    std::u16string name, newName;
    if (FAILED(hr = CheckName(pwcsName, name)) || FAILED(hr = CheckName(pwcsNewName, newName)))
        return hr;
    if (!pstgDest)
        return STG_E_INVALIDPOINTER;
    if (grfFlags != STGMOVE_MOVE && grfFlags != STGMOVE_COPY)
        return STG_E_INVALIDFLAG;
    std::shared_ptr<StorageNode> node = m_work->Child(name);
    if (!node)
        return STG_E_FILENOTFOUND;
    // A copy may read an element that is open or lies in a read-only storage, but a move removes
    // it here, so it needs write access and no open object on it.
    if (grfFlags == STGMOVE_MOVE && (!CanWrite(m_mode) || IsOpen(node)))
        return STG_E_ACCESSDENIED;
    // A snapshot first: the destination may lie inside this storage.
    std::shared_ptr<StorageNode> copy = CloneNode(*node);
    hr = CopyElementInto(*copy, newName, pstgDest);
    if (FAILED(hr))
        return hr;
    // The source is removed only after the copy has succeeded; DestroyElement looks the name up
    // again itself.
    return grfFlags == STGMOVE_MOVE ? DestroyElement(pwcsName) : S_OK;
}

HRESULT StorageObject::PropagateCommit()
{
    // Climbs from this storage to the root, which alone can write the file. For a stream in A,
    // with A transacted inside a direct root, the climb stops at A and nothing is written. When A
    // itself commits, it starts from the root and the file is written.
    StorageObject* s = this;
    while (s->m_parent)
    {
        if (s->m_transacted)
            return S_OK; // waits for that storage's own commit
        s = s->m_parent;
    }
    if (s->m_transacted)
        return S_OK;
    // The top of the climb is a real root with m_root set: a storage cut off from its parent is
    // marked reverted, and the Commit calls leading here refuse reverted objects first.
    return s->WriteFile();
}

HRESULT StorageObject::Commit(DWORD)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    if (m_transacted)
    {
        if (!CanWrite(m_mode))
            return STG_E_ACCESSDENIED;
        // Assigned into the existing node instead of replacing the pointer, because the parent's
        // tree and its IsOpen check refer to that node. This must come before the write below,
        // which serializes m_node.
        AssignNode(*m_node, *m_work);
    }
    if (m_root)
        return WriteFile();
    // This storage's changes are now in the parent's working tree, so the climb starts there;
    // starting here would stop at once if this storage is transacted.
    StorageObject* parent = m_parent;
    return parent ? parent->PropagateCommit() : S_OK;
}

HRESULT StorageObject::Revert()
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    if (!m_transacted)
        return S_OK;
    // Open children sit on nodes of the working tree that is about to be thrown away, so they have
    // to be reverted before it is replaced.
    InvalidateChildren();
    m_work = CloneNode(*m_node);
    return S_OK;
}

HRESULT StorageObject::EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                    IEnumSTATSTG** ppenum)
{
    if (!ppenum)
        return STG_E_INVALIDPOINTER;
    *ppenum = nullptr;
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    if (reserved1 || reserved2 || reserved3)
        return STG_E_INVALIDPARAMETER;
    std::vector<std::shared_ptr<StorageNode>> nodes;
    // Deep copies make the enumeration a fixed snapshot: creating, renaming or destroying elements
    // while it runs does not change what it hands out.
    for (const auto& [key, child] : m_work->children)
        nodes.push_back(CloneNode(*child));
    *ppenum = new ElementEnumerator(std::move(nodes));
    return S_OK;
}

HRESULT StorageObject::DestroyElement(const OLECHAR* pwcsName)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    std::u16string name;
    hr = CheckName(pwcsName, name);
    if (FAILED(hr))
        return hr;
    if (!CanWrite(m_mode))
        return STG_E_ACCESSDENIED;
    std::shared_ptr<StorageNode> node = m_work->Child(name);
    if (!node)
        return STG_E_FILENOTFOUND;
    // Unlike RenameElement, an open element is no obstacle here. Its objects are reverted first,
    // while the node can still be matched against them.
    InvalidateOpen(node);
    m_work->children.erase(FoldElementName(name));
    m_work->mtime = NowFileTime();
    return S_OK;
}

HRESULT StorageObject::RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    std::u16string oldName, newName;
    if (FAILED(hr = CheckName(pwcsOldName, oldName)) ||
        FAILED(hr = CheckName(pwcsNewName, newName)))
        return hr;
    if (!CanWrite(m_mode))
        return STG_E_ACCESSDENIED;
    std::shared_ptr<StorageNode> node = m_work->Child(oldName);
    if (!node)
        return STG_E_FILENOTFOUND;
    std::u16string oldKey = FoldElementName(oldName), newKey = FoldElementName(newName);
    // If both names fold to the same key, the entry found is the element itself, so changing just
    // its spelling is allowed.
    if (oldKey != newKey && m_work->children.count(newKey))
        return STG_E_ACCESSDENIED;
    if (IsOpen(node))
        return STG_E_ACCESSDENIED;
    // The key is derived from the name, so the entry is taken out and put back under the new key.
    // The local shared_ptr keeps the node alive in between.
    m_work->children.erase(oldKey);
    node->name = newName;
    m_work->children.emplace(newKey, node);
    return S_OK;
}

HRESULT StorageObject::SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                       const FILETIME* patime, const FILETIME* pmtime)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    // A null name means the storage itself, so its own working node is the default target.
    std::shared_ptr<StorageNode> node = m_work;
    if (pwcsName)
    {
        std::u16string name;
        if (FAILED(hr = CheckName(pwcsName, name)))
            return hr;
        node = m_work->Child(name);
        if (!node)
            return STG_E_FILENOTFOUND;
    }
    if (pctime)
        node->ctime = *pctime;
    if (patime)
        node->atime = *patime;
    if (pmtime)
        node->mtime = *pmtime;
    return S_OK;
}

HRESULT StorageObject::SetClass(REFCLSID clsid)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    if (!CanWrite(m_mode))
        return STG_E_ACCESSDENIED;
    m_work->clsid = clsid;
    return S_OK;
}

HRESULT StorageObject::SetStateBits(DWORD grfStateBits, DWORD grfMask)
{
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    if (!CanWrite(m_mode))
        return STG_E_ACCESSDENIED;
    // Changes just the bits chosen by the mask. With state 0x0C, mask 0x06 and new bits 0x02, 0x08
    // is kept and 0x02 is set, giving 0x0A.
    m_work->stateBits = (m_work->stateBits & ~grfMask) | (grfStateBits & grfMask);
    return S_OK;
}

HRESULT StorageObject::Stat(STATSTG* pstatstg, DWORD grfStatFlag)
{
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    HRESULT hr = Usable();
    if (FAILED(hr))
        return hr;
    // Taken from the working tree, so a transacted storage reports class, state bits and times
    // that have not been committed yet.
    FillStat(*m_work, m_root ? m_root->name : m_node->name, m_mode, grfStatFlag, pstatstg);
    return S_OK;
}

// Looser than CheckElementMode: a file may use the sharing values from zero to
// STGM_SHARE_DENY_NONE, and transacted or delete-on-release flags pass. Larger sharing values are
// refused.
HRESULT CheckRootMode(DWORD mode)
{
    if ((mode & 3) == 3)
        return STG_E_INVALIDFLAG;
    if ((mode & 0x70) > STGM_SHARE_DENY_NONE)
        return STG_E_INVALIDFLAG;
    return S_OK;
}

// A unique "~DFxxxx.tmp" file in the temp folder, created empty.
HRESULT MakeTempFile(std::string& hostPath)
{
    char temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(sizeof temp, temp);
    // A result of zero means failure and one at or above the buffer size means the path did not
    // fit; both fall back to a temp folder under the platform root.
    std::string folder = n && n < sizeof temp ? MapPath(temp) : Root() + "/temp";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 0x10000; ++attempt)
    {
        // The process id spreads the starting points and the counter steps on from there. With
        // process id 1000 the first name is ~DF7918.tmp, since 31000 is 0x7918, and the next is
        // ~DF7919.tmp. The mask wraps the number to stay within four hex digits.
        unsigned number = (static_cast<unsigned>(::getpid()) * 31u + counter++) & 0xFFFF;
        char name[32];
        std::snprintf(name, sizeof name, "~DF%04X.tmp", number);
        std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        // O_EXCL makes the check and the creation one step, so a name already in use fails with
        // EEXIST and the loop tries the next one. Other errors would not go away with a new name
        // and end the search.
        int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            hostPath = path;
            return S_OK;
        }
        if (errno != EEXIST)
            return errno == ENOENT ? STG_E_PATHNOTFOUND : STG_E_ACCESSDENIED;
    }
    return STG_E_TOOMANYOPENFILES;
}

HRESULT ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        struct stat st;
        // The stream does not say why opening failed, so stat decides: a file that is there but
        // cannot be opened is reported as access denied.
        return ::stat(path.c_str(), &st) == 0 ? STG_E_ACCESSDENIED : STG_E_FILENOTFOUND;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives an empty string and S_OK; judging the content is left to the callers.
    bytes = text.str();
    return S_OK;
}

IStorage* MakeRoot(std::shared_ptr<StorageNode> tree, DWORD mode, std::unique_ptr<RootFile> file)
{
    return new StorageObject(nullptr, std::move(tree), mode, std::move(file));
}
} // namespace
} // namespace platform

using namespace platform;

extern "C"
{
    WINAPI_EXPORT HRESULT STDAPICALLTYPE StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode,
                                                          DWORD reserved, IStorage** ppstgOpen)
    {
        if (!ppstgOpen)
            return STG_E_INVALIDPOINTER;
        *ppstgOpen = nullptr;
        if (reserved)
            return STG_E_INVALIDPARAMETER;
        HRESULT hr = CheckRootMode(grfMode);
        if (FAILED(hr))
            return hr;
        // A new file must be written at once, so read-only access makes no sense here.
        if (!CanWrite(grfMode))
            return STG_E_INVALIDFLAG;
        auto file = std::make_unique<RootFile>();
        if (!pwcsName)
        {
            hr = MakeTempFile(file->hostPath);
            if (FAILED(hr))
                return hr;
            // No caller knows the name of this file beforehand, so it is removed on final release
            // whether or not STGM_DELETEONRELEASE was given.
            file->deleteOnRelease = true;
            file->name = OleFromNarrow(UnmapPath(file->hostPath));
        }
        else
        {
            std::u16string name(pwcsName);
            if (name.empty())
                return STG_E_INVALIDNAME;
            file->name = name;
            hr = MapFileName(pwcsName, file->hostPath);
            if (FAILED(hr))
                return hr;
            file->deleteOnRelease = (grfMode & STGM_DELETEONRELEASE) != 0;
            struct stat st;
            if (::stat(file->hostPath.c_str(), &st) == 0 && !(grfMode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
        }
        // Claimed before the write below, so that creating over a file still open in this process
        // fails and leaves its contents alone.
        if (!ClaimFile(file->hostPath, grfMode))
        {
            // Only the temporary file made by this call is cleaned up; a named file may belong to
            // whoever holds the claim.
            if (!pwcsName)
                std::remove(file->hostPath.c_str());
            return STG_E_SHAREVIOLATION;
        }
        auto tree = std::make_shared<StorageNode>();
        tree->ctime = tree->mtime = NowFileTime();
        // The empty storage is written at once, in transacted mode too, so the file exists as a
        // compound file before the first commit and a bad location shows up now.
        hr = WriteWholeFile(file->hostPath, SerializeDocfile(*tree));
        if (FAILED(hr))
        {
            // RootFile is plain data and undoes nothing by itself. Until MakeRoot has taken it
            // over, a failure must give back the claim by hand.
            ReleaseFile(file->hostPath);
            if (!pwcsName)
                std::remove(file->hostPath.c_str());
            struct stat st;
            std::string folder = std::filesystem::path(file->hostPath).parent_path().string();
            // A missing folder is the more useful answer than a write fault, so it takes
            // precedence when the parent folder cannot be found.
            return ::stat(folder.c_str(), &st) != 0 ? STG_E_PATHNOTFOUND : hr;
        }
        *ppstgOpen = MakeRoot(std::move(tree), grfMode, std::move(file));
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE StgOpenStorage(const OLECHAR* pwcsName,
                                                        IStorage* pstgPriority, DWORD grfMode,
                                                        SNB snbExclude, DWORD reserved,
                                                        IStorage** ppstgOpen)
    {
        if (!ppstgOpen)
            return STG_E_INVALIDPOINTER;
        *ppstgOpen = nullptr;
        if (reserved)
            return STG_E_INVALIDPARAMETER;
        if (pstgPriority || snbExclude)
            return STG_E_INVALIDFUNCTION;
        if (!pwcsName || !*pwcsName)
            return STG_E_INVALIDNAME;
        HRESULT hr = CheckRootMode(grfMode);
        if (FAILED(hr))
            return hr;
        auto file = std::make_unique<RootFile>();
        file->name = pwcsName;
        hr = MapFileName(pwcsName, file->hostPath);
        if (FAILED(hr))
            return hr;
        file->deleteOnRelease = (grfMode & STGM_DELETEONRELEASE) != 0;
        std::string bytes;
        hr = ReadWholeFile(file->hostPath, bytes);
        if (FAILED(hr))
            return hr;
        auto tree = std::make_shared<StorageNode>();
        // The whole file becomes a tree in memory and the host file is not kept open, so sharing
        // between openings in this process rests on the claim in g_openFiles.
        hr = ParseDocfile(bytes, *tree);
        if (FAILED(hr))
            return hr;
        if (!ClaimFile(file->hostPath, grfMode))
            return STG_E_SHAREVIOLATION;
        *ppstgOpen = MakeRoot(std::move(tree), grfMode, std::move(file));
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE StgIsStorageFile(const OLECHAR* pwcsName)
    {
        if (!pwcsName || !*pwcsName)
            return STG_E_INVALIDNAME;
        std::string hostPath;
        HRESULT hr = MapFileName(pwcsName, hostPath);
        if (FAILED(hr))
            return hr;
        std::string bytes;
        hr = ReadWholeFile(hostPath, bytes);
        if (FAILED(hr))
            return hr;
        // S_FALSE is a success code, so callers must compare with S_OK; SUCCEEDED would accept a
        // file that is not a storage. Only the file's magic is tested, without parsing the rest.
        return HasDocfileMagic(bytes) ? S_OK : S_FALSE;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE ReadClassStg(IStorage* pStg, CLSID* pclsid)
    {
        if (!pStg || !pclsid)
            return E_INVALIDARG;
        STATSTG stat;
        // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
        HRESULT hr = pStg->Stat(&stat, STATFLAG_NONAME);
        if (FAILED(hr))
            return hr;
        *pclsid = stat.clsid;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE WriteClassStg(IStorage* pStg, REFCLSID rclsid)
    {
        if (!pStg)
            return E_INVALIDARG;
        return pStg->SetClass(rclsid);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE ReadClassStm(IStream* pStm, CLSID* pclsid)
    {
        if (!pStm || !pclsid)
            return E_INVALIDARG;
        ULONG read = 0;
        // Read into a local first, so the caller's CLSID stays untouched when the read fails or
        // comes up short.
        CLSID value;
        HRESULT hr = pStm->Read(&value, sizeof value, &read);
        if (FAILED(hr))
            return hr;
        // A short read still returns success, so the count has to be checked: a stream with 10
        // bytes left gives read 10 instead of 16 and ends here.
        if (read != sizeof value)
            return STG_E_READFAULT;
        *pclsid = value;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE WriteClassStm(IStream* pStm, REFCLSID rclsid)
    {
        if (!pStm)
            return E_INVALIDARG;
        ULONG written = 0;
        HRESULT hr = pStm->Write(&rclsid, sizeof rclsid, &written);
        if (FAILED(hr))
            return hr;
        // Covers a stream that reports success but takes fewer bytes than the whole identifier.
        return written == sizeof rclsid ? S_OK : STG_E_WRITEFAULT;
    }
}
