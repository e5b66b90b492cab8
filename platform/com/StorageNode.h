// The contents of a compound file in memory: storages and streams as a tree of nodes, and the
// file format they are saved in.
#pragma once

#include "platform/com/objidl.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct StorageNode
{
    bool isStorage = true;
    std::u16string name;
    CLSID clsid{};
    DWORD stateBits = 0;
    FILETIME ctime{};
    FILETIME mtime{};
    FILETIME atime{};
    std::vector<BYTE> data;                                          // a stream's bytes
    std::map<std::u16string, std::shared_ptr<StorageNode>> children; // by folded name

    WINAPI_EXPORT std::shared_ptr<StorageNode> Child(std::u16string_view childName) const;
};

// Element names compare without regard to ASCII case.
WINAPI_EXPORT std::u16string FoldElementName(std::u16string_view name);

// A deep copy: a transacted storage works on one until it commits.
std::shared_ptr<StorageNode> CloneNode(const StorageNode& node);
// Replaces the contents of `target` by a deep copy of `source`, keeping target's name.
void AssignNode(StorageNode& target, const StorageNode& source);

// The file format: the magic "QUILLARET-DOCFILE\x1a\x01", then the root node; a node is its kind
// (1 storage, 2 stream), name (u32 count of UTF-16 units, the units), class id (16 bytes),
// state bits (u32), creation and modification times (u64 each), then for a stream its size
// (u64) and bytes, for a storage the number of children (u32) and the children. Little-endian.
WINAPI_EXPORT std::string SerializeDocfile(const StorageNode& root);
// STG_E_FILEALREADYEXISTS when the magic is wrong (not a compound file), STG_E_DOCFILECORRUPT
// when the rest does not read.
WINAPI_EXPORT HRESULT ParseDocfile(std::string_view bytes, StorageNode& root);
WINAPI_EXPORT bool HasDocfileMagic(std::string_view bytes);
} // namespace platform
