#pragma once
#include "transport/zxComLink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace qvtest {

// The logger's side of a byte link, played from a list of chunks and
// answering at once. A chunk arrives when the host waits for more than has
// come, or when Arrive is called (time passing between two polls); an empty
// chunk is a silence, and the wait that meets it times out. Where the chunks
// end matters as it does on a serial line: a reader may see part of a reply,
// or more than one reply, waiting.
class ChunkLink : public CzxComLink
{
public:
    using Chunks = std::vector<std::vector<uint8_t>>;

    explicit ChunkLink(Chunks chunks) : m_chunks(std::move(chunks)) {}

    // Chunks from bytes: a length byte, then that many bytes (fewer at the
    // end of the bytes); length 0 is a silence.
    static Chunks Split(const uint8_t* data, size_t size)
    {
        Chunks chunks;
        size_t at = 0;
        while (at < size) {
            const size_t length = data[at++];
            const size_t n = std::min(length, size - at);
            chunks.emplace_back(data + at, data + at + n);
            at += n;
        }
        return chunks;
    }

    // The bytes that Split turns back into these chunks; a chunk longer than
    // a length byte goes as several that follow each other at once.
    static std::vector<uint8_t> Join(const Chunks& chunks)
    {
        std::vector<uint8_t> bytes;
        for (const auto& chunk : chunks) {
            size_t at = 0;
            do {
                const size_t n = std::min<size_t>(chunk.size() - at, 255);
                bytes.push_back(uint8_t(n));
                bytes.insert(bytes.end(), chunk.begin() + long(at), chunk.begin() + long(at + n));
                at += n;
            } while (at < chunk.size());
        }
        return bytes;
    }

    // The next chunk comes; false when none was left.
    bool Arrive()
    {
        if (m_next >= m_chunks.size())
            return false;
        const auto& chunk = m_chunks[m_next++];
        m_held.insert(m_held.end(), chunk.begin(), chunk.end());
        return true;
    }

    bool AtEnd() const { return m_next >= m_chunks.size(); }
    const std::vector<uint8_t>& Sent() const { return m_sent; }

    bool Write(const void* bytes, uint32_t n) override
    {
        const auto* b = static_cast<const uint8_t*>(bytes);
        m_sent.insert(m_sent.end(), b, b + n);
        return true;
    }

    bool Read(void* buffer, uint32_t n) override
    {
        if (!Await(n))
            return false;
        std::copy(m_held.begin(), m_held.begin() + long(n), static_cast<uint8_t*>(buffer));
        m_held.erase(m_held.begin(), m_held.begin() + long(n));
        return true;
    }

    uint32_t WaitRXCount(uint32_t n) override
    {
        Await(n);
        return GetRXCount();
    }

    uint32_t GetRXCount() override { return uint32_t(m_held.size()); }
    void Flush() override { m_held.clear(); }

private:
    // Takes chunks until n bytes are held; false at a silence or the end.
    bool Await(uint32_t n)
    {
        while (m_held.size() < n) {
            if (m_next >= m_chunks.size() || m_chunks[m_next].empty()) {
                m_next += m_next < m_chunks.size();
                return false;
            }
            Arrive();
        }
        return true;
    }

    Chunks m_chunks;
    size_t m_next = 0;
    std::deque<uint8_t> m_held;
    std::vector<uint8_t> m_sent;
};

} // namespace qvtest
