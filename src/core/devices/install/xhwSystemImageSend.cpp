/*
 * Installs a system image on a logger over the byte link. Each installer fills the descriptor
 * box.m_install, lends it buffers, has a loader fill them and sends the result in small steps,
 * waiting for an answer to each. Types 5, 8 and 9 enter the bootstrap loader before loading,
 * because the descriptor takes its file family and revision from it; types 4 and 6 load first, so
 * a bad file stops them before a transfer begins. The link is reset after a transfer whether it
 * succeeded or not. All types but 4 then count as installed only once the logger has restarted.
 */
#include "devices/install/xhwSystemImageSend.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxLink.h"
#include "devices/install/xhwSystemImageFiles.h"
#include "devices/install/xhwSystemInstall.h"
#include "transport/zxStopWatch.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kBootstrapSeconds = 5.0f;
// The longest the line before a type 6 transfer may keep sending: as long as
// entering the loader may take.
constexpr long kQuietLimitMs = long(kBootstrapSeconds * 1000.0f);
// How long a type 4 logger may take to answer a chunk before it counts as
// gone. It answers at once; the bound only tells a lost link.
constexpr float kChunkAnswerSeconds = 0.5f;
constexpr float kRestartSeconds = 60.0f;
constexpr int kBox6First = 8192;
constexpr uint8_t kTransferReady = '>';
constexpr uint8_t kTransferDone = 'S';
constexpr uint8_t kBox4Filler = 0x2E;
constexpr uint8_t kBox4Abort[4] = {0x5D, 0x3C, 0x3C, 0x3C};

// The installer's buffers, lent to the descriptor while the installation runs.
class CxhwImageBuffers
{
public:
    // The descriptor gets bare pointers into the two vectors, so they must not be resized while it
    // holds them, and the descriptor must outlive this object.
    CxhwImageBuffers(CxhwSystemImage& image, size_t words, size_t bytes)
        : m_image(image), m_words(words, 0), m_bytes(bytes, 0)
    {
        m_image.m_wordImage = m_words.data();
        m_image.m_byteImage = m_bytes.data();
    }
    // Runs before the vectors are freed, so the descriptor is not left pointing at released
    // memory, whichever return ends the installer.
    ~CxhwImageBuffers()
    {
        m_image.m_wordImage = nullptr;
        m_image.m_byteImage = nullptr;
    }
    // A copy going out of scope would clear the descriptor's pointers while the first object is
    // still in use.
    CxhwImageBuffers(const CxhwImageBuffers&) = delete;
    CxhwImageBuffers& operator=(const CxhwImageBuffers&) = delete;

private:
    CxhwSystemImage& m_image;
    std::vector<int32_t> m_words;
    std::vector<uint8_t> m_bytes;
};

// Gives false so that a sender can record the result and leave in one statement. It leaves the
// link alone; the installers reset that after the sender returns.
bool Fail(CxhwBox& box, int result)
{
    box.m_install.m_result = result;
    return false;
}

// After a transfer the logger must come back with its new system; one that
// stays silent or in its loader has not been installed.
bool AwaitRestart(CxhwBox& box)
{
    box.m_install.m_stage = 3;
    xhwSetInstallProgress(box, 0.0f);
    if (xhwWaitForRestart(box, kRestartSeconds))
        return true;
    // The wait also ends when the connection is lost, so m_cancel alone tells a user's cancel from
    // a silent logger.
    return Fail(box, box.m_install.m_cancel ? SYSTEM_RESULT_CANCELLED : SYSTEM_RESULT_NO_ANSWER);
}

// Stage 1 is set when the installation starts, 2 here, 3 in AwaitRestart and 0 at the end; the
// progress starts again from 0 at each of the first three.
void BeginSending(CxhwBox& box)
{
    box.m_install.m_stage = 2;
    xhwSetInstallProgress(box, 0.0f);
}

// Shared by types 5, 8 and 9. Type 5 has 0x1FFF + 1 = 8192 words and so a byte buffer of 16384;
// the others have 7936 words and 15872 bytes.
bool UpdateWords(CxhwBox& box, int type)
{
    CxhwSystemImage& image = box.m_install;
    image.m_boxType = type;
    image.m_highestWord = type == BOX_TYPE_TUNDRANE ? 0x1FFF : 0x1EFF;
    image.m_padValue = 0x3FFF;
    image.m_textPatch = type != BOX_TYPE_CINDRALLY;
    if (type == BOX_TYPE_TUNDRANE) {
        image.m_textBase = 0x1000;
        image.m_shortTextCount = 6;
        image.m_text4Entry = 0x811;
        image.m_text16Entry = 0x834;
    }
    if (!xhwEnterBootstrap(box, type, true, kBootstrapSeconds))
        return false;
    // Known only once the logger is in its loader, and needed in the descriptor before the file is
    // loaded.
    image.m_fileFamily = box.m_info.m_bootstrapFamily;
    image.m_fileRevision = box.m_info.m_bootstrapRevision;
    CxhwImageBuffers buffers(image, kSystemWords, 2 * size_t(image.m_highestWord + 1));
    const int count = xutLoadFirmwareWords(box, image);
    // The logger is already in its loader here, so it is released before giving up.
    if (count == 0) {
        xutExitBootstrap(box);
        image.m_noImage = true;
        return false;
    }
    // Loading takes time. If the loader flag still stands this only rechecks the link and the
    // type; otherwise the enter command is sent again.
    if (!xhwEnterBootstrap(box, type, true, kBootstrapSeconds))
        return false;
    BeginSending(box);
    const bool sent = xutSendFirmwareWords(box, image.m_wordImage, count, image.m_padValue);
    xhwResetLink(box);
    return sent;
}

} // namespace

bool xutUpdateFirmwareBox5(CxhwBox& box)
{
    return UpdateWords(box, BOX_TYPE_TUNDRANE);
}

bool xutUpdateFirmwareBox8(CxhwBox& box)
{
    return UpdateWords(box, BOX_TYPE_ZEMBROW);
}

bool xutUpdateFirmwareBox9(CxhwBox& box)
{
    return UpdateWords(box, BOX_TYPE_CINDRALLY);
}

bool xutUpdateFirmwareBox6(CxhwBox& box)
{
    CxhwSystemImage& image = box.m_install;
    image.m_boxType = BOX_TYPE_LUMIVASTA;
    image.m_fileFamily = 4;
    image.m_fileRevision = 0;
    image.m_highestWord = 0xFFFF;
    image.m_padValue = 0xFFFF;
    image.m_textPatch = false;
    image.m_textBase = 0x1000;
    image.m_shortTextCount = 6;
    image.m_text4Entry = 0x811;
    image.m_text16Entry = 0x834;
    // With send false this only checks the link and the logger type, so a failed load leaves the
    // logger running its application.
    if (!xhwEnterBootstrap(box, BOX_TYPE_LUMIVASTA, false, kBootstrapSeconds))
        return false;
    CxhwImageBuffers buffers(image, kSystemWordsBox6, 2 * size_t(kSystemWordsBox6));
    const int n = xutLoadFirmwareImage(box, image);
    if (n == 0)
        return false;
    if (!xhwEnterBootstrap(box, BOX_TYPE_LUMIVASTA, true, kBootstrapSeconds))
        return false;
    // For type 6, xhwEnterBootstrap returns on the loader's status byte without setting this flag
    // itself.
    box.m_info.m_bootstrapFlag = true;
    BeginSending(box);
    const bool sent = xutSendFirmwareTriples(box, image.m_wordImage, n);
    xhwResetLink(box);
    return sent;
}

// The loader gives a size in bytes, and the byte image is sent, not the words. Success means that
// every chunk was answered; no restart is awaited.
bool xhwInstallSystemBox4(CxhwBox& box)
{
    CxhwSystemImage& image = box.m_install;
    image.m_boxType = BOX_TYPE_PARDOVINE;
    image.m_fileFamily = 1;
    image.m_fileRevision = 0;
    image.m_highestWord = 0x1FFF;
    image.m_padValue = 0x3FFF;
    image.m_textBase = 0x1000;
    image.m_shortTextCount = 6;
    image.m_text4Entry = 0x811;
    image.m_text16Entry = 0x834;
    CxhwImageBuffers buffers(image, kSystemWords, kSystemBytesBox4);
    const int size = xhwLoadSystemBox4(box, image);
    if (size == 0)
        return false;
    if (!xhwEnterBootstrap(box, BOX_TYPE_PARDOVINE, false, kBootstrapSeconds))
        return false;
    BeginSending(box);
    const bool sent = xhwSendSystemBox4(box, image.m_byteImage, size);
    xhwResetLink(box);
    return sent;
}

bool xutSendFirmwareWords(CxhwBox& box, const int32_t* words, int count, int pad)
{
    const int modulus = pad + 1;
    box.m_com.WriteByte(LOGGER_CMD_GET_VERSION);
    box.m_com.ReadByte(0.2f);
    for (int i = 4; i < count; ++i) {
        // The unsigned cast keeps a negative word in range: with pad 0x3FFF the modulus is 0x4000
        // and -1 becomes 0x3FFF. That goes out as FF 3F and must be echoed as C0.
        const int v = int(uint32_t(words[i]) % uint32_t(modulus));
        const uint8_t step[2] = {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)};
        box.m_com.Write(2, step);
        // A read that times out gives a negative value, which matches no echo, so silence and a
        // wrong echo fail alike.
        if (box.m_com.ReadByte(0.5f) != (step[0] ^ step[1]))
            return Fail(box, SYSTEM_RESULT_NO_ANSWER);
        if (i % 20 == 0)
            xhwSetInstallProgress(box, float(i) / float(count - 1));
        if (xhwIsInstallCancelled(box))
            return Fail(box, SYSTEM_RESULT_CANCELLED);
    }
    return AwaitRestart(box);
}

bool xutSendFirmwareTriples(CxhwBox& box, const int32_t* words, int n)
{
    // Reads the line until it has been silent for 0.1 seconds, since a leftover byte would be
    // taken for the ready answer below.
    CzxStopWatch quiet;
    while (box.m_com.ReadByte(0.1f) >= 0) {
        if (xhwIsInstallCancelled(box))
            return Fail(box, SYSTEM_RESULT_CANCELLED);
        if (quiet.Time() > kQuietLimitMs)
            return Fail(box, SYSTEM_RESULT_NO_ANSWER);
    }
    box.m_com.WriteByte(LOGGER_CMD_GET_VERSION);
    if (box.m_com.ReadByte(0.5f) != kTransferReady)
        return Fail(box, SYSTEM_RESULT_NO_ANSWER);
    // With n = 4 there are two steps, and the second takes words 8195 to 8197: the buffer must
    // hold the words that fill up the last step.
    for (int i = 0; i < n; i += 3) {
        uint8_t step[6];
        uint8_t echo = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = uint32_t(words[kBox6First + i + k]) & 0xFFFF;
            step[2 * k] = uint8_t(v & 0xFF);
            step[2 * k + 1] = uint8_t(v >> 8);
            echo ^= step[2 * k] ^ step[2 * k + 1];
        }
        box.m_com.Write(6, step);
        if (i % 120 == 0)
            xhwSetInstallProgress(box, float(i) / float(n - 1));
        if (box.m_com.ReadByte(1.5f) != echo)
            return Fail(box, SYSTEM_RESULT_NO_ANSWER);
        if (xhwIsInstallCancelled(box))
            return Fail(box, SYSTEM_RESULT_CANCELLED);
    }
    // The echoes only confirm single steps; the loader must also report the whole transfer done
    // before the restart is awaited.
    if (box.m_com.ReadByte(5.0f) != kTransferDone)
        return Fail(box, SYSTEM_RESULT_NO_ANSWER);
    return AwaitRestart(box);
}

bool xhwSendSystemBox4(CxhwBox& box, const uint8_t* bytes, int size)
{
    for (int offset = 0; offset < size; offset += 7) {
        uint8_t chunk[7];
        // A short last chunk is filled up: with size 10 the second chunk carries 3 bytes of the
        // file and 4 fillers.
        std::fill(std::begin(chunk), std::end(chunk), kBox4Filler);
        for (int i = 0; i < 7 && offset + i < size; ++i)
            chunk[i] = bytes[offset + i];
        // Whatever the answer says, a chunk that cannot be written or gets
        // none has not reached the logger.
        if (!box.m_com.Write(7, chunk) || box.m_com.ReadByte(kChunkAnswerSeconds) < 0)
            return Fail(box, SYSTEM_RESULT_NO_ANSWER);
        // The added 7 keeps the fraction below 1 while chunks are still going out.
        xhwSetInstallProgress(box, float(offset) / float(size + 7));
        if (xhwIsInstallCancelled(box)) {
            box.m_com.ReadByte(0.1f);
            box.m_com.Write(4, kBox4Abort);
            // The installer resets the link right after this returns, so the abort bytes must have
            // left first.
            box.m_com.WaitTXEmpty();
            return Fail(box, SYSTEM_RESULT_CANCELLED);
        }
    }
    box.m_com.WaitTXEmpty();
    return true;
}

bool xutExitBootstrap(CxhwBox& box)
{
    if (!box.m_info.m_bootstrapFlag)
        return false;
    box.m_com.ReadByte(0.5f);
    box.m_com.WriteByte(LOGGER_CMD_RESET);
    box.m_com.ReadByte(0.5f);
    box.m_com.WriteByte(LOGGER_CMD_RESET);
    // The link is closed next, which drops what it still holds.
    box.m_com.WaitTXEmpty();
    return true;
}
