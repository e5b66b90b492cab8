// A gap buffer: a sequence kept in one array with a gap at the place of the last change, so
// insertions and removals near each other move only what lies between them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

namespace richedit
{
// Body is the array type (std::vector<T>, or std::u16string for text, which a whole new text
// moves into without a copy).
template <class T, class Body>
class SplitVector
{
public:
    SplitVector() = default;

    size_t size() const { return m_body.size() - m_gapLength; }
    bool empty() const { return size() == 0; }

    const T& operator[](size_t i) const { return m_body[i < m_gapStart ? i : i + m_gapLength]; }
    T& operator[](size_t i) { return m_body[i < m_gapStart ? i : i + m_gapLength]; }

    // Takes items as the whole content, with no gap (the next insertion makes one).
    void Assign(Body items)
    {
        m_body = std::move(items);
        m_gapStart = m_body.size();
        m_gapLength = 0;
    }
    void Clear() { Assign(Body()); }

    // Replaces count items at at by the n items from first.
    template <class It>
    void Replace(size_t at, size_t count, It first, size_t n)
    {
        if (count >= n)
        {
            std::copy_n(first, n, &(*this)[at]);
            Erase(at + n, count - n);
            return;
        }
        if (count > 0)
            std::copy_n(first, count, &(*this)[at]);
        Insert(at + count, std::next(first, static_cast<std::ptrdiff_t>(count)), n - count);
    }

    template <class It>
    void Insert(size_t at, It first, size_t n)
    {
        if (n == 0)
            return;
        MakeRoom(at, n);
        for (size_t i = 0; i < n; ++i, ++first)
            m_body[m_gapStart + i] = *first;
        m_gapStart += n;
        m_gapLength -= n;
    }
    void Insert(size_t at, T value) { Insert(at, &value, 1); }

    void Erase(size_t at, size_t n)
    {
        if (n == 0)
            return;
        MoveGap(at);
        // What the gap swallows is emptied, so items that own memory give it back.
        for (size_t i = 0; i < n; ++i)
            m_body[m_gapStart + m_gapLength + i] = T();
        m_gapLength += n;
    }

    // The items [start, start + n) as one array: the gap moves out of the range, to its nearer
    // end, so reading a range near the last change costs about the range.
    const T* Range(size_t start, size_t n)
    {
        if (m_gapStart > start && m_gapStart < start + n)
            MoveGap(m_gapStart - start < start + n - m_gapStart ? start : start + n);
        return m_body.data() + (start < m_gapStart ? start : start + m_gapLength);
    }

private:
    void MoveGap(size_t at)
    {
        if (at == m_gapStart || m_gapLength == 0)
        {
            m_gapStart = at;
            return;
        }
        T* data = m_body.data();
        if (at < m_gapStart)
            std::move_backward(data + at, data + m_gapStart, data + m_gapStart + m_gapLength);
        else
            std::move(data + m_gapStart + m_gapLength, data + at + m_gapLength, data + m_gapStart);
        m_gapStart = at;
    }

    // A gap of at least n items at at; it grows with the content, so growing stays rare.
    void MakeRoom(size_t at, size_t n)
    {
        if (m_gapLength < n)
        {
            const size_t length = size();
            const size_t grow = std::max(n, length / 8 + 64);
            MoveGap(length);
            m_body.resize(m_body.size() + grow);
            m_gapLength += grow;
        }
        MoveGap(at);
    }

    Body m_body;
    size_t m_gapStart = 0;
    size_t m_gapLength = 0;
};
} // namespace richedit
