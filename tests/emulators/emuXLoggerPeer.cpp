/*
 * Puts a logger's replies and its stream onto one send function. Receive and Emit both send under
 * the lock, so output keeps the order the logger made it in, and the send function must not call
 * back into either. Pace runs a thread that calls Emit as packets fall due.
 */
#include "emulators/emuXLoggerPeer.h"

#include <wx/stopwatch.h>

#include <algorithm>
#include <wx/utils.h>

void CemuXLoggerPeer::Receive(const uint8_t* bytes, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::vector<uint8_t> out = m_logger.Receive(bytes, n);
    if (!out.empty())
        m_send(out);
}

void CemuXLoggerPeer::Emit(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < n; ++i) {
        const std::vector<uint8_t> out = m_logger.NextStream();
        if (!out.empty())
            m_send(out);
    }
}

void CemuXLoggerPeer::Pace()
{
    if (m_pacing.exchange(true))
        return;
    m_thread = std::thread([this] {
        wxStopWatch clock; // the stream's pace, not a time-out
        int64_t sent = 0;
        int lastPer = 0;
        while (m_pacing) {
            int per = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                per = m_logger.StreamStep() * (m_logger.Config().usb ? 7 : 1);
                // A new step starts the count afresh: the logger sends no
                // backlog of packets it never sampled.
                if (!m_logger.IsStreaming() || per != lastPer)
                    sent = clock.Time() / std::max(per, 1);
                lastPer = per;
            }
            // With 100 ms steps on USB, per is 700: a stream first seen at 1500 ms sets sent to 2,
            // and the next packet leaves at 2100 ms. A step of 0 sends nothing.
            while (m_pacing && per > 0 && (sent + 1) * per <= clock.Time()) {
                Emit(1);
                ++sent;
            }
            wxMilliSleep(2);
        }
    });
}

void CemuXLoggerPeer::StopPacing()
{
    // Call it without holding the lock: the thread may be waiting for it, and the join would never
    // return.
    m_pacing = false;
    if (m_thread.joinable())
        m_thread.join();
}
