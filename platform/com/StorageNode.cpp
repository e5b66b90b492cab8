// Storage trees in memory and their file format.
#include "platform/com/StorageNode.h"
#include "platform/com/comerror.h"

#include <cstring>

namespace platform
{
namespace
{
// Turns a tree of storage and stream nodes into a byte string and back, and copies and searches
// such trees. SerializeDocfile writes the magic and lets PutNode recurse from the root;
// ParseDocfile checks the magic and lets ReadNode rebuild the tree through a Reader, whose
// position moves on with each field. PutNode and ReadNode must agree field by field. Children are
// keyed by FoldElementName, on which lookup and the duplicate check both rest.
constexpr char kMagic[] = "QUILLARET-DOCFILE\x1a\x01";
// Leaves out the literal's terminating NUL, which is not part of the format.
constexpr size_t kMagicSize = sizeof kMagic - 1;
// Bounds the recursion that file data can cause: the root is depth 0, so a node at 256 is read and
// one at 257 fails.
constexpr int kMaxDepth = 256;

void PutU32(std::string& out, uint32_t v)
{
    // Shifting makes the order independent of the host: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i));
}

void PutU64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>(v >> (8 * i));
}

uint64_t TimeValue(const FILETIME& t)
{
    // The high half is widened first, since a 32-bit value cannot be shifted by 32.
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME TimeOf(uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

// Neither the access time nor the folded keys are written: a parsed node has a zero atime, and
// ReadNode derives the keys from the names.
void PutNode(std::string& out, const StorageNode& node)
{
    out += static_cast<char>(node.isStorage ? 1 : 2);
    PutU32(out, static_cast<uint32_t>(node.name.size()));
    for (char16_t c : node.name)
        out += static_cast<char>(c & 0xFF), out += static_cast<char>(c >> 8);
    out.append(reinterpret_cast<const char*>(&node.clsid), sizeof(CLSID));
    PutU32(out, node.stateBits);
    PutU64(out, TimeValue(node.ctime));
    PutU64(out, TimeValue(node.mtime));
    if (!node.isStorage)
    {
        PutU64(out, node.data.size());
        out.append(reinterpret_cast<const char*>(node.data.data()), node.data.size());
        return;
    }
    PutU32(out, static_cast<uint32_t>(node.children.size()));
    for (const auto& [folded, child] : node.children)
        PutNode(out, *child);
}

struct Reader
{
    std::string_view bytes;
    size_t pos = 0;

    bool Take(size_t n, const char*& p)
    {
        // Compares with what is left because pos + n could wrap; pos stays within bytes, so the
        // subtraction cannot.
        if (bytes.size() - pos < n)
            return false;
        p = bytes.data() + pos;
        pos += n;
        return true;
    }
    bool U32(uint32_t& v)
    {
        const char* p;
        if (!Take(4, p))
            return false;
        v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return true;
    }
    bool U64(uint64_t& v)
    {
        const char* p;
        if (!Take(8, p))
            return false;
        v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return true;
    }
};

bool ReadNode(Reader& r, StorageNode& node, int depth)
{
    if (depth > kMaxDepth)
        return false;
    const char* p;
    if (!r.Take(1, p) || (*p != 1 && *p != 2))
        return false;
    node.isStorage = *p == 1;
    uint32_t nameLength;
    // The length is checked before it is doubled, so a name takes at most 62 bytes.
    if (!r.U32(nameLength) || nameLength > 31 || !r.Take(nameLength * 2u, p))
        return false;
    node.name.resize(nameLength);
    // Without the unsigned casts a byte such as 0xE9 could sign-extend and spoil the upper half of
    // the unit.
    for (uint32_t i = 0; i < nameLength; ++i)
        node.name[i] = static_cast<char16_t>(static_cast<unsigned char>(p[2 * i]) |
                                             (static_cast<unsigned char>(p[2 * i + 1]) << 8));
    if (!r.Take(sizeof(CLSID), p))
        return false;
    std::memcpy(&node.clsid, p, sizeof(CLSID));
    uint64_t ctime, mtime;
    if (!r.U32(node.stateBits) || !r.U64(ctime) || !r.U64(mtime))
        return false;
    node.ctime = TimeOf(ctime);
    node.mtime = TimeOf(mtime);
    if (!node.isStorage)
    {
        uint64_t size;
        // The 64-bit comparison comes before Take, whose size_t may be narrower and would cut the
        // size short.
        if (!r.U64(size) || size > r.bytes.size() - r.pos || !r.Take(size, p))
            return false;
        node.data.assign(p, p + size);
        return true;
    }
    uint32_t count;
    if (!r.U32(count))
        return false;
    // Nothing is reserved from count, so an inflated one simply fails when the bytes run out.
    for (uint32_t i = 0; i < count; ++i)
    {
        auto child = std::make_shared<StorageNode>();
        if (!ReadNode(r, *child, depth + 1) || child->name.empty())
            return false;
        std::u16string key = FoldElementName(child->name);
        // "Data" and "DATA" share the key "DATA", so a file holding both in one storage is
        // rejected.
        if (node.children.count(key))
            return false;
        node.children.emplace(std::move(key), std::move(child));
    }
    return true;
}
} // namespace

std::u16string FoldElementName(std::u16string_view name)
{
    std::u16string out(name);
    // Units outside a to z stay as they are: "Größe" becomes "GRößE".
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

std::shared_ptr<StorageNode> StorageNode::Child(std::u16string_view childName) const
{
    auto it = children.find(FoldElementName(childName));
    return it == children.end() ? nullptr : it->second;
}

std::shared_ptr<StorageNode> CloneNode(const StorageNode& node)
{
    auto copy = std::make_shared<StorageNode>();
    AssignNode(*copy, node);
    // AssignNode leaves the name alone, so it is copied here.
    copy->name = node.name;
    return copy;
}

void AssignNode(StorageNode& target, const StorageNode& source)
{
    target.isStorage = source.isStorage;
    target.clsid = source.clsid;
    target.stateBits = source.stateBits;
    target.ctime = source.ctime;
    target.mtime = source.mtime;
    target.atime = source.atime;
    target.data = source.data;
    // Built aside so that source survives until it is copied, even when it lies below target.
    std::map<std::u16string, std::shared_ptr<StorageNode>> children;
    for (const auto& [key, child] : source.children)
        children.emplace(key, CloneNode(*child));
    target.children = std::move(children);
}

std::string SerializeDocfile(const StorageNode& root)
{
    std::string out(kMagic, kMagicSize);
    PutNode(out, root);
    return out;
}

bool HasDocfileMagic(std::string_view bytes)
{
    return bytes.size() >= kMagicSize &&
           bytes.substr(0, kMagicSize) == std::string_view(kMagic, kMagicSize);
}

HRESULT ParseDocfile(std::string_view bytes, StorageNode& root)
{
    if (!HasDocfileMagic(bytes))
        return STG_E_FILEALREADYEXISTS;
    Reader r{bytes, kMagicSize};
    // Parsing into a local leaves the caller's root untouched on failure.
    StorageNode parsed;
    // Bytes left over after the root node also count as corruption.
    if (!ReadNode(r, parsed, 0) || !parsed.isStorage || r.pos != bytes.size())
        return STG_E_DOCFILECORRUPT;
    root = std::move(parsed);
    return S_OK;
}
} // namespace platform
