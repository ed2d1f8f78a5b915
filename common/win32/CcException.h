#pragma once

// The library's exceptions. The only one ever thrown is CcExceptionMemory, for an allocation that
// failed; nothing in the suite catches it, so it ends the process.
class CcExceptionBase {
public:
    CcExceptionBase() = default;
    CcExceptionBase(const CcExceptionBase&) = default;
    CcExceptionBase& operator=(const CcExceptionBase&) = default;
    virtual ~CcExceptionBase() = default;

    // Kept for the layout of the vtable that descendants share; it does nothing.
    virtual void Reserved() {}
};

class CcExceptionMemory : public CcExceptionBase {};
