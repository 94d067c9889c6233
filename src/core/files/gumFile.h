#pragma once
#include "common/appReplaceFailure.h"
#include "common/appReplaceWatch.h"
#include "files/docFile.h"

#include <string>
#include <utility>
#include <vector>

class wxInputStream;
class wxOutputStream;

// The data file on the toolkit's streams: the encoding and line end by format
// index, reading first as strict UTF-8 and then as ISO-8859-1. Built on the
// stack for one read or one write.
class CgumFile : public CdocFile
{
public:
    CgumFile() = default;
    ~CgumFile() override;

    void WriteLine(const wxString& line) override;
    void WriteChars(const wchar_t* text) override;
    void WriteAsciiLine(const char* text, size_t length) override;
    bool ReadLine(wxString& line) override;
    bool ReadAsciiLine(const char*& text, size_t& length, wxString& line) override;

    // The whole file in its encoding, formatted once into the text below;
    // false when a line holds a character the encoding has no form for.
    bool WriteText(CdocDoc& doc, int format);
    const std::string& GetText() const { return m_text; }
    // The caller learns of write errors from the stream, which is left failed
    // also when a line holds a character the encoding has no form for.
    void WriteStream(wxOutputStream& output, CdocDoc& doc, int format);
    // The text handed as it is to a temporary file that then replaces the
    // old one; the old file stays as it was when anything fails. Used by Save
    // and the exports. Failure, where given, tells why the file could not be
    // replaced; watch, where given, asks before a file changed since it was
    // seen is replaced (appReplaceFile).
    bool WriteFile(const wxString& path, CdocDoc& doc, int format, CappReplaceFailure* failure = nullptr,
                   CappReplaceWatch* watch = nullptr);
    bool ReadStream(wxInputStream& input, CdocDoc& doc);
    // The table as tab-separated text for the clipboard.
    bool WriteTableText(wxString& out, CdocDoc& doc);
    // Reads the whole file held in memory.
    bool ReadBytes(const char* bytes, size_t length, CdocDoc& doc);

    wxOutputStream* m_output = nullptr;

private:
    // Lines are encoded here by the file itself (the toolkit's text stream
    // leaves out a line it cannot encode, and says nothing) into the text,
    // which is all of the file when the writing ends.
    void BeginWriting(CdocDoc& doc, int format);

    bool m_writing = false;
    bool m_export = false;
    bool m_eightBit = false;
    bool m_crLf = false;
    bool m_writeFailed = false;
    std::string m_text;

    // The file being read: its bytes, their encoding and where each line
    // lies in them (start, length), decoded one line at a time.
    const char* m_bytes = nullptr;
    bool m_utf8 = false;
    std::vector<std::pair<size_t, size_t>> m_lines;
    size_t m_nextLine = 0;
    std::wstring m_decoded;
};
