/*
 * Puts a logger peer behind one identifier on the adapter. A written value is delayed as the marks
 * say, then handed to the peer, whose output goes back as notifications.
 */
#include "emulators/emuXLoggerBtle.h"

#include "transport/zxBtleAdapter.h"

#include <algorithm>

namespace {

constexpr size_t kValue = 20;

} // namespace

CemuXLoggerBtle::CemuXLoggerBtle(CzxBtleAdapter& adapter, const wxString& identifier)
    : m_adapter(adapter), m_identifier(identifier)
{
    CzxBtleAdapter* target = &adapter;
    const wxString id = identifier;
    // Captures the adapter and a copy of the identifier, not this, as the write handler can keep
    // the peer alive longer. A 251-byte block leaves as twelve values of 20 bytes and one of 11.
    m_peer = std::make_shared<CemuXLoggerPeer>([target, id](const std::vector<uint8_t>& bytes) {
        for (size_t at = 0; at < bytes.size(); at += kValue) {
            const size_t n = std::min(kValue, bytes.size() - at);
            target->Notify(id, std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at + n)));
        }
    });
    m_peer->Logger().Config().usb = false;
    std::shared_ptr<CemuXLoggerPeer> peer = m_peer;
    std::shared_ptr<CemuMarks> marks = m_marks;
    adapter.SetWriteHandler(identifier, [peer, marks](const std::vector<uint8_t>& value) {
        marks->Delay();
        peer->Receive(value.data(), value.size());
    });
}

CemuMarks& CemuXLoggerBtle::Marks()
{
    std::lock_guard<std::mutex> lock(m_peer->Mutex());
    m_peer->Logger().SetMarks(m_marks.get());
    return *m_marks;
}

CemuXLoggerBtle::~CemuXLoggerBtle()
{
    // A handler still running may hold the peer, so its thread is stopped here, not left to the
    // peer's destructor.
    m_peer->StopPacing();
    m_adapter.SetWriteHandler(m_identifier, nullptr);
}
