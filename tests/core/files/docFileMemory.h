#pragma once
// A document written to bytes and read back from them, through the file
// writer and reader the program uses, without a file on disk.
#include "files/gumFile.h"

#include <string>
#include <wx/mstream.h>

namespace qvtest {

inline std::string WriteDocBytes(CdocDoc& doc, int format = DOC_FORMAT_OWN)
{
    wxMemoryOutputStream memory;
    CgumFile file;
    file.WriteStream(memory, doc, format);
    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), size_t(memory.GetLength()));
}

inline bool ReadDocBytes(CdocDoc& doc, const std::string& bytes)
{
    wxMemoryInputStream input(bytes.data(), bytes.size());
    CgumFile file;
    return file.ReadStream(input, doc);
}

} // namespace qvtest
