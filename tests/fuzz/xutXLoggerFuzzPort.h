#pragma once
// A transport of the newer loggers' command link whose far side is a list of
// what the logger sends, in order, each one delivery: on USB a whole 64-byte
// input report, which goes through the link's own report port (its reply
// framing and receive buffer); on Bluetooth LE a chunk of raw bytes. A write
// lets the next delivery arrive, as the logger answers a command (not the
// keep-alive byte, which goes out on the clock and is never answered); a
// read that wants more than has arrived lets further deliveries arrive, as
// the logger goes on sending, until one brings nothing (a pause: the read
// gives up); a strict read (a drain, a version wait) takes only what is
// there. Nothing waits, so a run is the same every time.
//
// The list is written as it is split: USB reports of 64 bytes one after the
// other (a trailing part is dropped); Bluetooth LE chunks as a length byte
// and that many bytes.
#include "devices/links/xutXLogger.h"
#include "devices/links/xutXLoggerPort.h"
#include "devices/links/xutXLoggerUSB.h"
#include "transport/zxByteFIFO.h"
#include "transport/zxUSBDevice.h"
#include "transport/zxUSBSimHost.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CfuzzXLoggerPort : public CxutXLoggerPort
{
public:
    CfuzzXLoggerPort(bool usb, int32_t vendor, int32_t product) : m_usb(usb), m_vendor(vendor), m_product(product)
    {
        CzxUSBHostInfo info;
        info.m_path = "fuzz";
        info.m_vendorId = vendor;
        info.m_productId = product;
        auto device = std::make_unique<CzxUSBDevice>();
        device->ReadProperties(Host(), info);
        m_reports.SetDevice(std::move(device));
    }

    static constexpr size_t kReport = 64;

    // Splits the logger's output as the header says and queues it.
    void Load(const uint8_t* data, size_t size)
    {
        size_t at = 0;
        while (at < size) {
            size_t n = kReport;
            if (!m_usb) {
                n = data[at++];
                if (n > size - at)
                    n = size - at;
            } else if (size - at < kReport) {
                break;
            }
            m_chunks.emplace_back(data + at, data + at + n);
            at += n;
        }
    }
    static std::vector<uint8_t> Join(bool usb, const std::vector<std::vector<uint8_t>>& chunks)
    {
        std::vector<uint8_t> out;
        for (const std::vector<uint8_t>& chunk : chunks) {
            if (usb) {
                out.insert(out.end(), chunk.begin(), chunk.end());
                continue;
            }
            size_t at = 0;
            do {
                const size_t n = std::min<size_t>(chunk.size() - at, 255);
                out.push_back(uint8_t(n));
                out.insert(out.end(), chunk.begin() + at, chunk.begin() + at + n);
                at += n;
            } while (at < chunk.size());
        }
        return out;
    }

    // The delivery that arrives next, if any.
    const std::vector<uint8_t>* Next() const { return m_chunks.empty() ? nullptr : &m_chunks.front(); }
    // The next delivery arrives; false when the logger has nothing more.
    bool Arrive(bool reading = false)
    {
        if (m_chunks.empty() && (!More(reading) || m_chunks.empty()))
            return false;
        const std::vector<uint8_t> chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        if (m_usb)
            m_reports.PutRXReport(chunk.data(), uint32_t(chunk.size()));
        else if (!chunk.empty())
            m_bytes.Put(chunk.data(), uint32_t(chunk.size()));
        return true;
    }

    bool Open() override
    {
        m_open = true;
        return true;
    }
    void Close() override { m_open = false; }
    bool IsOpen() override { return m_open; }
    bool IsReady() override { return m_open; }
    void Flush() override
    {
        m_reports.Flush();
        m_bytes.Clear();
    }
    uint32_t GetInputCount() override { return m_usb ? m_reports.GetRXCount() : m_bytes.GetCount(); }
    bool Read(uint32_t n, uint8_t* buffer, uint32_t, bool strict) override
    {
        while (!strict && GetInputCount() < n) {
            const uint32_t before = GetInputCount();
            if (!Arrive(true) || GetInputCount() == before)
                break;
        }
        if (GetInputCount() < n)
            return false;
        return m_usb ? m_reports.Read(buffer, n, 0) : m_bytes.Get(buffer, n);
    }
    bool Write(uint32_t n, const uint8_t* bytes) override
    {
        if (!m_open)
            return false;
        if (n == 1 && bytes[0] == 0)
            return true;
        Answer(bytes, n);
        if (ArrivesOnWrite())
            Arrive();
        return true;
    }
    int32_t GetVendorId() override { return m_usb ? m_vendor : 0; }
    int32_t GetProductId() override { return m_usb ? m_product : 0; }

protected:
    // For a logger behind the port that answers as it goes: a command came,
    // or the list ran out, for a read or not (true when it gave more).
    virtual void Answer(const uint8_t*, uint32_t) {}
    virtual bool More(bool) { return false; }
    // A device that answers only some commands sends its replies as they
    // are read.
    virtual bool ArrivesOnWrite() { return true; }
    void Queue(std::vector<uint8_t> chunk) { m_chunks.push_back(std::move(chunk)); }

private:
    static CzxUSBHost& Host()
    {
        static CzxUSBSimHost host;
        return host;
    }

    bool m_usb;
    int32_t m_vendor;
    int32_t m_product;
    bool m_open = false;
    std::deque<std::vector<uint8_t>> m_chunks;
    CxutXLoggerUSB m_reports;
    CzxByteFIFO m_bytes;
};
