#pragma once
#include <cstdint>

// A link that a CzxCom may be given in place of its own (tests and fuzz
// targets): every read, write and count of the port goes to it, and the port
// counts as open and ready while it has one. The link decides what a
// time-out is; the port's seconds are not passed on.
class CzxComLink
{
public:
    virtual ~CzxComLink() = default;

    virtual bool Write(const void* bytes, uint32_t n) = 0;
    // Exactly n bytes, or none: what came stays for the next read.
    virtual bool Read(void* buffer, uint32_t n) = 0;
    // Waits for n bytes as long as the link waits; the number held then.
    virtual uint32_t WaitRXCount(uint32_t n) = 0;
    virtual uint32_t GetRXCount() = 0;
    virtual void Flush() = 0;
};
