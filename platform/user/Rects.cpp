// Rectangle and point helpers (SetRect, InflateRect, IntersectRect, PtInRect, ...) and MulDiv.
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdint>

// Small value-type operations on RECT and POINT plus a scaled integer division, exported with C
// linkage. A rectangle includes its left and top edges and excludes its right and bottom ones, and
// the emptiness and hit tests both follow that rule. Null pointers give FALSE, except in
// IsRectEmpty, where null counts as empty. Intersection, union and subtraction rely on IsRectEmpty
// to choose their result and write an all-zero rectangle when nothing is left. Nothing here keeps
// state or sets the last error.
extern "C"
{
    WINAPI_EXPORT BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
    {
        if (!lprc)
            return FALSE;
        *lprc = RECT{xLeft, yTop, xRight, yBottom};
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI SetRectEmpty(LPRECT lprc)
    {
        if (!lprc)
            return FALSE;
        *lprc = RECT{0, 0, 0, 0};
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
    {
        if (!lprcDst || !lprcSrc)
            return FALSE;
        *lprcDst = *lprcSrc;
        return TRUE;
    }

    // Both sides move, so the width grows by 2*dx: {10,10,20,20} with dx 3 becomes 7..23. Negative
    // values shrink, and nothing stops the edges from crossing.
    WINAPI_EXPORT BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy)
    {
        if (!lprc)
            return FALSE;
        lprc->left -= dx;
        lprc->right += dx;
        lprc->top -= dy;
        lprc->bottom += dy;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy)
    {
        if (!lprc)
            return FALSE;
        lprc->left += dx;
        lprc->right += dx;
        lprc->top += dy;
        lprc->bottom += dy;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI IsRectEmpty(const RECT* lprc)
    {
        return (!lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top) ? TRUE : FALSE;
    }

    WINAPI_EXPORT BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1,
                                            const RECT* lprcSrc2)
    {
        if (!lprcDst || !lprcSrc1 || !lprcSrc2)
            return FALSE;
        // The overlap is built in a local before the destination is written, so lprcDst may be one
        // of the sources. {0,0,10,10} with {5,5,20,20} gives {5,5,10,10}; rectangles that merely
        // touch give zero width and count as not overlapping.
        RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
               std::min(lprcSrc1->right, lprcSrc2->right),
               std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
        if (IsRectEmpty(&r))
        {
            SetRectEmpty(lprcDst);
            return FALSE;
        }
        *lprcDst = r;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
    {
        if (!lprcDst || !lprcSrc1 || !lprcSrc2)
            return FALSE;
        bool e1 = IsRectEmpty(lprcSrc1);
        bool e2 = IsRectEmpty(lprcSrc2);
        if (e1 && e2)
        {
            SetRectEmpty(lprcDst);
            return FALSE;
        }
        // An empty source is left out, otherwise its coordinates would stretch the union towards a
        // place that covers no area.
        if (e1)
        {
            *lprcDst = *lprcSrc2;
            return TRUE;
        }
        if (e2)
        {
            *lprcDst = *lprcSrc1;
            return TRUE;
        }
        *lprcDst =
            RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                 std::max(lprcSrc1->right, lprcSrc2->right),
                 std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
        return TRUE;
    }

    // What is left of the first rectangle after taking the second away, when that is a
    // rectangle; otherwise the first rectangle unchanged, as documented.
    WINAPI_EXPORT BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1,
                                           const RECT* lprcSrc2)
    {
        if (!lprcDst || !lprcSrc1 || !lprcSrc2)
            return FALSE;
        RECT r = *lprcSrc1;
        RECT cut;
        if (IntersectRect(&cut, lprcSrc1, lprcSrc2))
        {
            // The cut lies inside the first rectangle, so a full-width cut can remove a top or
            // bottom strip. {0,0,100,100} minus {0,0,100,30} leaves top 30. A complete cover sets
            // top to the old bottom, which the empty test below turns into FALSE.
            if (cut.left <= r.left && cut.right >= r.right)
            {
                if (cut.top <= r.top)
                    r.top = cut.bottom;
                else if (cut.bottom >= r.bottom)
                    r.bottom = cut.top;
            }
            else if (cut.top <= r.top && cut.bottom >= r.bottom)
            {
                if (cut.left <= r.left)
                    r.left = cut.right;
                else if (cut.right >= r.right)
                    r.right = cut.left;
            }
        }
        if (IsRectEmpty(&r))
        {
            SetRectEmpty(lprcDst);
            return FALSE;
        }
        *lprcDst = r;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2)
    {
        if (!lprc1 || !lprc2)
            return FALSE;
        return (lprc1->left == lprc2->left && lprc1->top == lprc2->top &&
                lprc1->right == lprc2->right && lprc1->bottom == lprc2->bottom)
                   ? TRUE
                   : FALSE;
    }

    WINAPI_EXPORT BOOL WINAPI PtInRect(const RECT* lprc, POINT pt)
    {
        if (!lprc)
            return FALSE;
        // For left 0 and right 80, x 79 is inside and x 80 is not, so adjoining rectangles do not
        // both claim a point.
        return (pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top &&
                pt.y < lprc->bottom)
                   ? TRUE
                   : FALSE;
    }

    // nNumber * nNumerator / nDenominator with a 64-bit intermediate, rounded half away from
    // zero; -1 when the denominator is 0 or the result does not fit in an int.
    WINAPI_EXPORT int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
    {
        if (nDenominator == 0)
            return -1;
        int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
        int64_t den = nDenominator;
        bool negative = (product < 0) != (den < 0);
        uint64_t p = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
        uint64_t d = den < 0 ? static_cast<uint64_t>(-den) : static_cast<uint64_t>(den);
        // Adding half the divisor before dividing magnitudes does the rounding: 7*1/2 gives
        // (7+1)/2 = 4, and -7 gives -4.
        uint64_t q = (p + d / 2) / d;
        // The negative side reaches one further, so a magnitude of 2147483648 passes when the
        // result is negative.
        if (q > static_cast<uint64_t>(INT32_MAX) + (negative ? 1 : 0))
            return -1;
        return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
    }
}
