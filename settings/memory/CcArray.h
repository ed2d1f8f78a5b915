#pragma once

#include <windows.h>

#include <cstring>
#include <new>
#include <type_traits>

#include "CcException.h"

// The library's collections. Elements are plain records: the array moves them bytewise when it grows
// and runs no destructor when it frees them, so TYPE must be trivially copyable.
template <typename TYPE, typename ARG_TYPE>
class CcCollection {
public:
    CcCollection() = default;
    virtual ~CcCollection() = default;
};

// A growable array of TYPE stored by value; ARG_TYPE is how its operations take an element.
template <typename TYPE, typename ARG_TYPE>
class CcArray : public CcCollection<TYPE, ARG_TYPE> {
    static_assert(std::is_trivially_copyable<TYPE>::value, "elements are moved bytewise");

public:
    CcArray() = default;
    CcArray(const CcArray&) = delete;
    CcArray& operator=(const CcArray&) = delete;
    ~CcArray() override { RemoveAll(); }

    // Grows by `GrowBy` elements, or when it is 0 by an eighth of the size, at least 4 and at most 1024.
    void SetGrowBy(int growBy) { m_growBy = growBy < 0 ? 0 : growBy; }

    // Elements added by growing take the initial values of TYPE; a smaller size keeps the capacity.
    // Throws CcExceptionMemory when the block cannot be allocated; the array is unchanged then.
    void SetSize(int size) {
        if (size <= 0) {
            delete[] m_data;
            m_data = nullptr;
            m_size = 0;
            m_capacity = 0;
            return;
        }
        if (!m_data) {
            m_data = Allocate(size);
            m_capacity = size;
            m_size = size;
            return;
        }
        if (size <= m_capacity) {
            for (int i = m_size; i < size; ++i) {
                m_data[i] = TYPE();
            }
            m_size = size;
            return;
        }
        int step = m_growBy;
        if (step == 0) {
            step = m_size / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        }
        const int capacity = size >= m_capacity + step ? size : m_capacity + step;
        TYPE* data = Allocate(capacity);
        memcpy(static_cast<void*>(data), static_cast<const void*>(m_data), sizeof(TYPE) * m_size);
        delete[] m_data;
        m_data = data;
        m_capacity = capacity;
        m_size = size;
    }

    // Appends a copy of `element`; its position.
    int Add(ARG_TYPE element) {
        const int position = m_size;
        SetSize(m_size + 1);
        m_data[position] = element;
        return position;
    }

    // A copy of the element at `position`, which the caller keeps below GetSize().
    TYPE GetAt(int position) const { return m_data[position]; }
    // The element itself, for searches that should not copy it.
    const TYPE& ElementAt(int position) const { return m_data[position]; }
    TYPE& ElementAt(int position) { return m_data[position]; }

    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowBy() const { return m_growBy; }
    void RemoveAll() { SetSize(0); }

private:
    // `count` elements with the initial values of TYPE.
    static TYPE* Allocate(int count) {
        TYPE* data = new (std::nothrow) TYPE[static_cast<size_t>(count)];
        if (!data) {
            throw CcExceptionMemory();
        }
        return data;
    }

    TYPE* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    int m_growBy = 0;
};
