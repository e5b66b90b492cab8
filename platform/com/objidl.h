// Streams, structured storage and persistence: ISequentialStream, IStream, IStorage,
// IEnumSTATSTG, IPersist, IPersistStream(Init), IPersistStorage, STATSTG and the STGM flags.
#pragma once

#include "platform/com/unknwn.h"

#ifndef QUILLARET_CLIPFORMAT_DEFINED
#define QUILLARET_CLIPFORMAT_DEFINED
// The guard macro lets another header that supplies the same typedef define it first, in which
// case this one is skipped.
typedef WORD CLIPFORMAT;
#endif

// An array of element names that ends with a null pointer instead of carrying a count. IStorage
// uses it to name the elements to leave out when opening or copying.
typedef OLECHAR** SNB;

// Access, sharing and creation modes.
#define STGM_DIRECT 0x00000000L
// A mode is built by OR-ing one choice from each group: transaction, access, sharing and creation.
#define STGM_TRANSACTED 0x00010000L
#define STGM_SIMPLE 0x08000000L
// Zero, like STGM_DIRECT and STGM_FAILIFTHERE, so it cannot be tested with a bitwise AND. Mask the
// two low access bits and compare: 0x12 & 0x3 is 0x2, read-write, while 0x20 & 0x3 is 0, read.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
// The sharing modes are values of one field, not separate bits: 0x30 contains both 0x20 and 0x10.
// Mask with 0x70 and compare the result, or a deny-read mode is also taken for deny-write and
// exclusive.
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_PRIORITY 0x00040000L
#define STGM_DELETEONRELEASE 0x04000000L
#define STGM_NOSCRATCH 0x00100000L
#define STGM_CREATE 0x00001000L
#define STGM_CONVERT 0x00020000L
#define STGM_FAILIFTHERE 0x00000000L
#define STGM_NOSNAPSHOT 0x00200000L
#define STGM_DIRECT_SWMR 0x00400000L

// Commit flags.
#define STGC_DEFAULT 0
#define STGC_OVERWRITE 1
#define STGC_ONLYIFCURRENT 2
#define STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE 4
#define STGC_CONSOLIDATE 8

// Element kinds (STATSTG::type).
#define STGTY_STORAGE 1
#define STGTY_STREAM 2
#define STGTY_LOCKBYTES 3
#define STGTY_PROPERTY 4

// Stat flags.
#define STATFLAG_DEFAULT 0
// Leaves pwcsName null in the filled STATSTG, so there is no name to allocate or free. Use it when
// only the size or the times matter.
#define STATFLAG_NONAME 1
#define STATFLAG_NOOPEN 2

// Seek origins.
#define STREAM_SEEK_SET 0
// From this origin and from the end the move is signed, so a negative offset goes backwards.
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

// Region locks.
#define LOCK_WRITE 1
#define LOCK_EXCLUSIVE 2
#define LOCK_ONLYONCE 4

// Filled by Stat on a stream or storage and by IEnumSTATSTG::Next. The field order is binary
// layout shared with callers, so fields cannot be moved or inserted.
typedef struct tagSTATSTG
{
    LPOLESTR pwcsName; // CoTaskMemAlloc'd; the caller frees it
    // One of the STGTY values, which tells how to open the element: OpenStorage for STGTY_STORAGE,
    // OpenStream for STGTY_STREAM.
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    // The bits last stored through IStorage::SetStateBits.
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

extern "C" WINAPI_EXPORT const IID IID_ISequentialStream;  // {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
extern "C" WINAPI_EXPORT const IID IID_IStream;            // {0000000C-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IStorage;           // {0000000B-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IEnumSTATSTG;       // {0000000D-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IPersist;           // {0000010C-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IPersistStream;     // {00000109-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IPersistStreamInit; // {7FD52380-4E07-101B-AE2D-08002B2EC713}
extern "C" WINAPI_EXPORT const IID IID_IPersistStorage;    // {0000010A-0000-0000-C000-000000000046}

// Split from IStream so that a source or sink that cannot seek can implement just these two calls.
// The declaration order fixes the table slots after the three of IUnknown.
struct ISequentialStream : public IUnknown
{
    // Fewer than cb bytes can arrive at the end of the stream, with a success code, so compare the
    // count in pcbRead with cb instead of relying on SUCCEEDED.
    virtual HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

struct IStream : public ISequentialStream
{
    // Moving by zero from STREAM_SEEK_CUR reports the current position through plibNewPosition
    // without changing it. A move to before the start is an error, while a position past the end
    // is allowed.
    virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                                           ULARGE_INTEGER* plibNewPosition) = 0;
    // Changes the length only. The seek position stays where it was, even if it now lies past the
    // end.
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) = 0;
    // Copies from this stream's current position to the current position of pstm and advances
    // both, so rewind the source first to copy all of it. The two counts can differ if the write
    // side falls short.
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb,
                                             ULARGE_INTEGER* pcbRead,
                                             ULARGE_INTEGER* pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb,
                                                 DWORD dwLockType) = 0;
    // Must repeat the exact offset, length and type of an earlier LockRegion; part of a locked
    // range cannot be released by itself.
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb,
                                                   DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    // The new stream sees the same bytes but has its own seek position, which starts at the
    // position of this one.
    virtual HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) = 0;
};
typedef IStream* LPSTREAM;

struct IEnumSTATSTG : public IUnknown
{
    // S_OK means that celt entries were filled and S_FALSE that fewer were, so a loop must stop on
    // S_FALSE and still handle the pceltFetched entries it got. Each returned pwcsName is the
    // caller's to free.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumSTATSTG** ppenum) = 0;
};

struct IStorage : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* pwcsName, DWORD grfMode,
                                                   DWORD reserved1, DWORD reserved2,
                                                   IStream** ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* pwcsName, void* reserved1,
                                                 DWORD grfMode, DWORD reserved2,
                                                 IStream** ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* pwcsName, DWORD grfMode,
                                                    DWORD reserved1, DWORD reserved2,
                                                    IStorage** ppstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority,
                                                  DWORD grfMode, SNB snbExclude, DWORD reserved,
                                                  IStorage** ppstg) = 0;
    // Adds to what pstgDest already holds: streams of the same name are replaced and storages of
    // the same name are merged. A count of zero with a null array excludes no kind of element.
    virtual HRESULT STDMETHODCALLTYPE CopyTo(DWORD ciidExclude, const IID* rgiidExclude,
                                             SNB snbExclude, IStorage* pstgDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                                    const OLECHAR* pwcsNewName, DWORD grfFlags) = 0;
    // In transacted mode a nested storage commits only to its parent. The change becomes permanent
    // once every transacted level above it, up to the root, has been committed too.
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumElements(DWORD reserved1, void* reserved2,
                                                   DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* pwcsOldName,
                                                    const OLECHAR* pwcsNewName) = 0;
    // A null time pointer leaves that time as it is, so one time can be set alone. Note that the
    // order here is creation, access, modification, unlike the fields of STATSTG.
    virtual HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* pwcsName,
                                                      const FILETIME* pctime,
                                                      const FILETIME* patime,
                                                      const FILETIME* pmtime) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) = 0;
    // Only bits set in grfMask change: the result is (old & ~mask) | (bits & mask). With old 0x5,
    // bits 0x2 and mask 0x3 it becomes 0x4 | 0x2, which is 0x6.
    virtual HRESULT STDMETHODCALLTYPE SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
};
typedef IStorage* LPSTORAGE;

// MoveElementTo flags.
#define STGMOVE_MOVE 0
#define STGMOVE_COPY 1
#define STGMOVE_SHALLOWCOPY 2

struct IPersist : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) = 0;
};

struct IPersistStream : public IPersist
{
    // Answers S_OK for changed and S_FALSE for unchanged. Both pass SUCCEEDED, so compare with
    // S_OK.
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IStream* pStm) = 0;
    // Writes the object's data without its class identifier. The caller stores that first, for
    // instance with WriteClassStm, so that a reader can create the right object before calling
    // Load. Pass FALSE for fClearDirty when saving a copy, so the object still counts as changed.
    virtual HRESULT STDMETHODCALLTYPE Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;
};

// Repeats the methods of IPersistStream instead of deriving from it, so the two are unrelated
// types with separate IIDs and an object must answer QueryInterface for each one it supports.
struct IPersistStreamInit : public IPersist
{
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IStream* pStm) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
    // Gives a new object its default state in place of Load; an object gets one or the other, not
    // both.
    virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
};

struct IPersistStorage : public IPersist
{
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    // Called once in place of Load for a new object. The object may keep pStg, with its own
    // reference, for later use.
    virtual HRESULT STDMETHODCALLTYPE InitNew(IStorage* pStg) = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IStorage* pStg) = 0;
    // After this call the object must not write to its storage until SaveCompleted arrives.
    // fSameAsLoad tells whether pStgSave is the storage the object was loaded from.
    virtual HRESULT STDMETHODCALLTYPE Save(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
    // Ends the no-write state begun by Save or HandsOffStorage. A non-null pStgNew is the storage
    // to use from now on; null means keep the present one, so it is not valid after
    // HandsOffStorage.
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* pStgNew) = 0;
    // The object releases its storage and any streams opened in it, so that the container can
    // replace or rename the file. It gets a storage back through SaveCompleted.
    virtual HRESULT STDMETHODCALLTYPE HandsOffStorage() = 0;
};

extern "C"
{
    // Compound files. A null name makes a temporary file under the root's temp folder that
    // is deleted when the storage is finally released.
    HRESULT STDAPICALLTYPE StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved,
                                            IStorage** ppstgOpen);
    HRESULT STDAPICALLTYPE StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority,
                                          DWORD grfMode, SNB snbExclude, DWORD reserved,
                                          IStorage** ppstgOpen);
    // S_FALSE reports a file that is not a compound file, so SUCCEEDED is not enough to tell the
    // two answers apart.
    HRESULT STDAPICALLTYPE StgIsStorageFile(const OLECHAR* pwcsName);

    // Streams over global memory.
    HRESULT STDAPICALLTYPE CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease,
                                                 LPSTREAM* ppstm);
    // Hands out the stream's own handle, not a copy. With fDeleteOnRelease set it dies with the
    // last stream reference. The block can be larger than the data, so take the length from Stat
    // and not from GlobalSize.
    HRESULT STDAPICALLTYPE GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);

    // Class identifier kept in a storage or stream.
    HRESULT STDAPICALLTYPE ReadClassStg(IStorage* pStg, CLSID* pclsid);
    HRESULT STDAPICALLTYPE WriteClassStg(IStorage* pStg, REFCLSID rclsid);
    HRESULT STDAPICALLTYPE ReadClassStm(IStream* pStm, CLSID* pclsid);
    // Writes at the current position and advances past the identifier; ReadClassStm must start at
    // that same position.
    HRESULT STDAPICALLTYPE WriteClassStm(IStream* pStm, REFCLSID rclsid);
}
