/*
 * Routes received bytes by mode: to the application's serial logger, to the loader's commands, or
 * into a transfer that echoes its steps until the image is complete. Tick ends a stalled transfer
 * or a timed silence by going back to the loader. Receive does not check those times, so recovery
 * depends on the owner calling Tick.
 */
#include "emulators/emuBootstrapLogger.h"

namespace {
constexpr uint8_t kStartFirst = 0x06;
constexpr uint8_t kStartSecond = 0x88;
constexpr uint8_t kInLoader = 38;
constexpr uint8_t kStatus = 13;
constexpr uint8_t kBootId = 3;
constexpr uint8_t kTransfer = 2;
constexpr uint8_t kReset = 14;
constexpr uint8_t kReady = '>';
constexpr uint8_t kDone = 'S';
// The pause after which the loader gives up a transfer the host stopped.
constexpr auto kTransferPause = std::chrono::milliseconds(1000);
} // namespace

std::vector<uint8_t> CemuBootstrapLogger::Receive(const uint8_t* bytes, size_t n, Clock::time_point now)
{
    std::vector<uint8_t> out;
    if (n > 0)
        m_lastByte = now;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t byte = bytes[i];
        m_received.push_back(byte);
        // Chunk mode bypasses the other modes. With silentAfter at 2, the 7th and 14th bytes are
        // acknowledged and the 21st is not.
        if (m_config.chunks) {
            m_chunked.push_back(byte);
            const size_t chunks = m_chunked.size() / 7;
            if (m_chunked.size() % 7 == 0 && (m_config.silentAfter < 0 || chunks <= size_t(m_config.silentAfter)))
                out.push_back('*');
            continue;
        }
        if (m_mode != kApplication) {
            if (m_mode == kLoader)
                Loader(byte, out);
            else if (m_mode == kTransfer)
                Transfer(byte, out);
            continue;
        }
        // A held 0x06 that starts no loader goes to the application first, and then the current
        // byte is handled as usual: 0x06 0x06 0x88 passes on one 0x06 and can still start the
        // loader.
        if (m_pendingStart) {
            m_pendingStart = false;
            if (byte == kStartSecond && m_config.entersBootstrap) {
                m_mode = kLoader;
                out.push_back(kInLoader);
                continue;
            }
            const std::vector<uint8_t> reply = m_app.Receive(&kStartFirst, 1, now);
            out.insert(out.end(), reply.begin(), reply.end());
        }
        if (byte == kStartFirst) {
            m_pendingStart = true;
            continue;
        }
        const std::vector<uint8_t> reply = m_app.Receive(&byte, 1, now);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

std::vector<uint8_t> CemuBootstrapLogger::Tick(Clock::time_point now)
{
    const bool linkBack = m_mode == kSilent && m_config.silentMs >= 0 &&
                          now - m_silentSince >= std::chrono::milliseconds(m_config.silentMs);
    // Both cases lead to the loader's commands, not back into the transfer, so the host must begin
    // it again; the words of the partial image stay readable until then.
    if (linkBack || (m_mode == kTransfer && now - m_lastByte >= kTransferPause)) {
        m_mode = kLoader;
        m_step.clear();
    }
    if (m_mode != kApplication)
        return {};
    return m_app.Tick(now);
}

void CemuBootstrapLogger::Loader(uint8_t byte, std::vector<uint8_t>& out)
{
    switch (byte) {
    case kStatus:
        out.push_back(kInLoader);
        break;
    case kBootId:
        out.push_back(uint8_t(m_config.bootId));
        break;
    case kTransfer:
        out.push_back(kReady);
        m_mode = kTransfer;
        m_step.clear();
        m_words.clear();
        m_steps = 0;
        break;
    case kReset:
        ++m_exits;
        m_mode = kApplication;
        break;
    default:
        break;
    }
}

void CemuBootstrapLogger::Transfer(uint8_t byte, std::vector<uint8_t>& out)
{
    m_step.push_back(byte);
    if (m_step.size() < (m_config.triples ? 6u : 2u))
        return;
    if (m_config.silentAfter >= 0 && m_steps >= m_config.silentAfter) {
        m_mode = kSilent;
        // Receive set m_lastByte to its own time before handling the bytes, so silentMs counts
        // from the step left unanswered.
        m_silentSince = m_lastByte;
        return;
    }
    // The echo is the XOR of the step's bytes, and words come low byte first: 0x12 0x34 echoes
    // 0x26 and stores 0x3412.
    uint8_t echo = 0;
    for (size_t i = 0; i < m_step.size(); i += 2) {
        echo ^= m_step[i] ^ m_step[i + 1];
        m_words.push_back(uint16_t(m_step[i] | m_step[i + 1] << 8));
    }
    if (m_steps == m_config.wrongEchoAt)
        echo ^= 0x55;
    out.push_back(echo);
    m_step.clear();
    ++m_steps;
    // In 6-byte steps the first word is the image's length in words, itself included: 6 ends after
    // two steps, 7 after three.
    const bool done = m_config.triples ? !m_words.empty() && m_words.size() >= m_words[0]
                                       : m_steps >= m_config.expectedSteps;
    if (!done)
        return;
    if (m_config.triples)
        out.push_back(kDone);
    m_restarted = m_config.restarts;
    m_mode = m_config.restarts ? kApplication : kLoader;
}
