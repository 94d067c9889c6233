// Feeds arbitrary bytes to the data file reader, as Open does after reading
// the file into memory, and saves whatever was read again.
#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "document/docDoc.h"
#include "files/gumFile.h"
#include "transport/zxMessageBox.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <wx/init.h>
#include <wx/mstream.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    zxSetBoxPresenter([](const CzxBoxCall&) { return 0; });
    static CgumResCore res;
    res.m_strings.assign(CgumResCore::kStringCount, wxString());
    res.m_strings[841] = "time";
    static CappOptions options;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input is read into a document of its own, made as Open makes one
    // and gone at the input's end, but in the same memory and on the channel
    // objects of the inputs before (a channel is a large allocation): an input
    // costs what reading and writing it costs, and what it allocates it frees.
    static std::optional<CdocDoc> doc;
    static CdocFieldV channels;
    doc.emplace();
    doc->m_data.m_fields.TakeChannels(channels);
    CgumFile file;
    if (file.ReadBytes(reinterpret_cast<const char*>(data), size, *doc)) {
        // What the read tells the user of what it left out.
        file.GetNoticeText();
        wxMemoryOutputStream memory;
        CgumFile writer;
        writer.WriteStream(memory, *doc, DOC_FORMAT_OWN);
        writer.WriteStream(memory, *doc, DOC_FORMAT_CSV);
    }
    channels.TakeChannels(doc->m_data.m_fields);
    doc.reset();
    return 0;
}
