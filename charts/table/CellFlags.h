#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "charts/table/CellArray.h"

// Whether a value was stored into each cell of a variable: one bit a cell,
// in words of 64 that lie as MxCellArray lays its items (a large array
// grows without moving its pages, the room it adds is clear).  A table by
// sample holds some twenty million cells per variable, where a byte a cell
// took as much memory as a whole variable more.  Bits move in runs, as the
// cells' values move when a group is put in or the groups are put in a new
// order: the runs go a word at a time, whatever their bits' place in it.
class MxCellFlags
{
public:
    using Word = std::uint64_t;
    static constexpr size_t kBits = 64;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Word* Words() { return m_words.data(); }
    const Word* Words() const { return m_words.data(); }

    bool Test(size_t at) const { return (m_words[at / kBits] >> (at % kBits) & 1) != 0; }
    bool operator[](size_t at) const { return Test(at); }
    void Set(size_t at) { m_words[at / kBits] |= Word(1) << (at % kBits); }
    void Clear(size_t at) { m_words[at / kBits] &= ~(Word(1) << (at % kBits)); }
    void SetTo(size_t at, bool value)
    {
        const Word bit = Word(1) << (at % kBits);
        Word& word = m_words[at / kBits];
        word = (word & ~bit) | ((Word(0) - Word(value)) & bit);
    }

    // N clear flags.
    void assign(size_t n)
    {
        m_size = 0;
        m_words.resize(0);
        resize(n);
    }
    // The flags after the first N go; the new ones up to N are clear.
    void resize(size_t n)
    {
        if (n > m_size && m_size % kBits != 0)
            Fill(m_size, std::min(n, (m_size + kBits - 1) / kBits * kBits) - m_size, false);
        m_words.resize((n + kBits - 1) / kBits);
        m_size = n;
    }
    // No flags, the room kept, and the pages of the first Kept flags
    // (MxCellArray::clear).
    void clear(size_t kept = 0)
    {
        m_words.clear((kept + kBits - 1) / kBits);
        m_size = 0;
    }
    size_t capacity() const { return m_words.capacity() * kBits; }
    void swap(MxCellFlags& other) noexcept
    {
        m_words.swap(other.m_words);
        std::swap(m_size, other.m_size);
    }
    // Whether the words have pages of their own.
    bool Mapped() const { return m_words.Mapped(); }

    // Count flags from From to To, as memmove moves bytes: the runs may
    // overlap.
    void Move(size_t to, size_t from, size_t count) { Copy(Words(), to, Words(), from, count); }
    // Count flags from From in Source to To here; Source is another array.
    void CopyFrom(const MxCellFlags& source, size_t from, size_t to, size_t count)
    {
        Copy(Words(), to, source.Words(), from, count);
    }
    // Exchanges the Count flags from A with those from B, runs apart.
    void Swap(size_t a, size_t b, size_t count)
    {
        Word* words = Words();
        for (size_t done = 0; done < count;) {
            const size_t n = std::min(kBits, count - done);
            const Word atA = get(words, a + done, n);
            put(words, a + done, n, get(words, b + done, n));
            put(words, b + done, n, atA);
            done += n;
        }
    }
    // Sets or clears the Count flags from From.
    void Fill(size_t from, size_t count, bool value)
    {
        const Word fill = value ? ~Word(0) : 0;
        while (count > 0) {
            const size_t n = std::min(count, kBits - from % kBits);
            put(Words(), from, n, fill);
            from += n;
            count -= n;
        }
    }

    // Count bits from bit From of Source to bit To of Target, in chunks
    // that end at the target's words (all but the first and last a whole
    // word), the last first when the runs overlap with To after From.
    static void Copy(Word* target, size_t to, const Word* source, size_t from, size_t count)
    {
        if (count == 0 || (target == source && to == from))
            return;
        if (target != source || to < from) {
            for (size_t done = 0; done < count;) {
                const size_t n = std::min(kBits - (to + done) % kBits, count - done);
                put(target, to + done, n, get(source, from + done, n));
                done += n;
            }
            return;
        }
        // A chunk reads its bits before any chunk after it writes over
        // them: each lies further on than what it reads.
        for (size_t left = count; left > 0;) {
            const size_t inWord = (to + left) % kBits;
            const size_t n = std::min(inWord == 0 ? kBits : inWord, left);
            left -= n;
            put(target, to + left, n, get(source, from + left, n));
        }
    }

private:
    // The N (1 to 64) bits from At, in the low bits of a word.
    static Word get(const Word* words, size_t at, size_t n)
    {
        const size_t w = at / kBits, b = at % kBits;
        Word bits = words[w] >> b;
        if (b + n > kBits)
            bits |= words[w + 1] << (kBits - b);
        return n == kBits ? bits : bits & ((Word(1) << n) - 1);
    }
    // Writes the N (1 to 64) low bits of Bits from At, and no other bit.
    static void put(Word* words, size_t at, size_t n, Word bits)
    {
        const size_t w = at / kBits, b = at % kBits;
        const Word mask = n == kBits ? ~Word(0) : (Word(1) << n) - 1;
        bits &= mask;
        words[w] = (words[w] & ~(mask << b)) | (bits << b);
        if (b + n > kBits) {
            const Word high = (Word(1) << (b + n - kBits)) - 1;
            words[w + 1] = (words[w + 1] & ~high) | (bits >> (kBits - b));
        }
    }

    MxCellArray<Word> m_words;
    size_t m_size = 0;  // in flags
};
