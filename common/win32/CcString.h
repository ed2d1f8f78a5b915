#pragma once

#include <windows.h>

// Wide-character string whose copies share one reference-counted character block; a holder that is
// about to change a shared block first takes a private copy (copy on write). Every empty string
// points at one static empty block that is never counted or freed.
//
// Block layout (one heap allocation; the object points just past the header):
//   LONG refs, LONG length, LONG capacity, then capacity + 1 wide characters.
// Capacities are rounded up to 64, 128, 256 or 512 characters; longer texts get exactly their length.
//
// Reference counts change only with interlocked operations, so strings that share a block may live on
// different threads; one CcString object is not safe for concurrent use.
class CcString {
public:
    CcString();
    explicit CcString(const wchar_t* text);
    CcString(const CcString& other);
    CcString& operator=(const CcString& other) { Assign(other); return *this; }
    virtual ~CcString();

    int GetLength() const { return Header()->length; }
    bool IsEmpty() const { return Header()->length == 0; }
    const wchar_t* GetString() const { return m_chars; }

    // Inspection of the block, for callers that size their work and for tests.
    int GetCapacity() const { return Header()->capacity; }
    LONG GetRefCount() const { return Header()->refs; }

    void Assign(int length, const wchar_t* chars);
    void Assign(const wchar_t* text);
    void Assign(const CcString& other);
    void Append(int length, const wchar_t* chars);
    void Append(const wchar_t* text);

    // Writable characters with room for at least minChars characters (plus the terminator); the text
    // stays. After writing, ReleaseBuffer sets the length to the first 0 character.
    wchar_t* GetBuffer(int minChars);
    void ReleaseBuffer();

    void TrimLeft();

    CcString Left(int count) const;
    CcString Right(int count) const;
    static CcString Concat(const wchar_t* first, const wchar_t* second);

protected:
    struct BlockHeader {
        LONG refs;
        LONG length;
        LONG capacity;
    };
    static_assert(sizeof(BlockHeader) == 12, "the block header is three 32-bit fields");

    BlockHeader* Header() const { return reinterpret_cast<BlockHeader*>(m_chars) - 1; }
    bool UsesEmptyBlock() const;

    // Points the string at a fresh private block of length n (the shared empty block for 0);
    // throws CcExceptionMemory when the block cannot be allocated. The caller fills the characters.
    void AllocBuffer(int n);
    // Drops this string's reference and points it at the shared empty block.
    void Release();
    // Gives the string a block that no other string shares, with the same text.
    void MakePrivate();

private:
    wchar_t* m_chars;
};

// File-path operations on a CcString. Adds no data.
class CcStringPath : public CcString {
public:
    CcStringPath() = default;
    CcStringPath(const CcString& other) : CcString(other) {}  // NOLINT: shares like a copy
    explicit CcStringPath(const wchar_t* text) : CcString(text) {}

    CcStringPath GetFileName() const;
    CcStringPath GetFileTitle() const;
    CcStringPath GetDirectory() const;
    CcStringPath Quote() const;
    // Appends a backslash unless the path is empty or already ends with one; 1 unless the path is empty.
    int AddBackslash();
};
