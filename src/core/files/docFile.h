#pragma once
#include "data/docFieldKey.h"
#include "data/docFieldV.h"
#include "files/docStateKeys.h"

#include <array>
#include <vector>
#include <wx/string.h>

class CdocAnnotation;
class CdocCalc;
class CdocControlItem;
class CdocData;
class CdocDoc;
class CxhwSenCalib;
class CxhwSensor;
class CxutBoxPublicInfo;

// Format indexes of the data files.
enum
{
    DOC_FORMAT_OWN_LF = 2,
    DOC_FORMAT_OBD = 3,
    DOC_FORMAT_SID = 4,
    DOC_FORMAT_CSV = 5,
    DOC_FORMAT_TSV = 6,
    DOC_FORMAT_MARKER_TEXT = 7,
    DOC_FORMAT_TEXT = 8,
    DOC_FORMAT_OWN = 9,
    DOC_FORMAT_TABLE_COPY = 10,
    DOC_FORMAT_TEMPLATE = 11,
};

// Writes a document as one of the text data files and reads the ones with a
// header, a line at a time; a derived class carries the lines to a stream.
// The own data file and the template carry the whole document state as
// "%%Quorvanti" lines between the notes and the rows.
class CdocFile
{
public:
    CdocFile() = default;
    virtual ~CdocFile() = 0;
    CdocFile(const CdocFile&) = delete;
    CdocFile& operator=(const CdocFile&) = delete;

    // The line end is the implementation's.
    virtual void WriteLine(const wxString& line) = 0;
    virtual void WriteChars(const wchar_t* text) = 0;
    // A line of ASCII characters without a line break, as the rows are: an
    // implementation may take its bytes as they are.
    virtual void WriteAsciiLine(const char* text, size_t length);
    // False at the end of the input or when a line cannot be decoded.
    virtual bool ReadLine(wxString& line) = 0;
    // The next line as its bytes, when the implementation holds them and
    // every one is ASCII (as the rows are); otherwise text is null and the
    // line is read into line by ReadLine. False as ReadLine.
    virtual bool ReadAsciiLine(const char*& text, size_t& length, wxString& line);

    void Write(CdocDoc& doc);
    void WriteIdentifier(CdocDoc& doc);
    void WriteHeader(CdocDoc& doc);
    void WriteFieldHeader(int column, const wxString& name, const wxString& units, const wxString& description,
                          int places, float min, float max);
    void WriteNotes(CdocDoc& doc);
    void WriteState(CdocDoc& doc);
    void WriteRows(CdocData& data);
    void WriteColumnTitles(CdocData& data);
    void WriteTableText(CdocData& data);
    void CollectColumns(CdocDoc& doc);

    // Why a read failed, for the message that says so.
    enum class Failure
    {
        None,
        NotText,       // code 4, or a line no data file comes near
        NoIdentifier,  // no "%%Identifier" line
        NoSize,        // no "%%DataSize" line
        BadNumber,     // a header number that does not read (m_failedLine)
        TooFewRows,    // m_rowsRead of the records the header gave
        BadRow,        // a row that does not read for sure (m_failedLineNumber)
    };
    // Why a row does not read.
    enum class RowFault
    {
        None,
        NotNumber,    // m_failedCell is not wholly a number
        EitherMark,   // m_failedCell's mark may be a decimal or a thousands mark
        TooManyCells, // more cells than the header's columns
    };

    // How a header line is parted.
    enum class HeaderParting
    {
        Commas,
        Semicolons,
        Unsure, // a number of a line parted by semicolons may be read two ways
    };
    // The line in the form the header's keys are read in, where it is parted
    // by semicolons.
    static HeaderParting HeaderInCommas(const wxString& line, wxString& out);

    bool Read(CdocDoc& doc);
    // Leaves the first row in the line (m_haveRow tells whether there is one).
    bool ReadHeader(CdocDoc& doc, wxString& line);
    bool ReadSection(CdocDoc& doc, wxString rest);
    // The reason of the last failed read, in the user's words; empty when
    // the read did not fail.
    wxString GetFailureText() const;
    // What the last read left out or read loosely, in the user's words;
    // empty when it took the file as it is.
    wxString GetNoticeText() const;

    Failure m_failure = Failure::None;
    wxString m_failedLine;
    int m_failedLineNumber = 0;
    RowFault m_rowFault = RowFault::None;
    wxString m_failedCell;
    int m_rowsRead = 0;
    long m_rowsPromised = 0;

    // Rows kept of the rows the file holds (up to its header's count).
    int m_rowsKept = 0;
    long m_rowsInFile = 0;
    // The first lines whose cells were read loosely (a cell of text as no
    // value, "1.25 C" as its number, "nan" as no value), and how many.
    static constexpr size_t kLooseLinesShown = 10;
    std::vector<int> m_looseLines;
    int m_looseLineCount = 0;
    // Which of the two those lines held: a cell in the header's columns
    // read loosely, text past them left out as a note.
    bool m_looseCells = false;
    bool m_notesLeftOut = false;

    int m_format = 0;
    wxString m_separator = ",";
    wxString m_quote;
    bool m_timeAndDate = false;
    CdocFieldKey m_columns[DOC_MAX_FIELDS];
    int m_columnCount = 0;
    // Each state line is put together here: a saved file holds a thousand.
    wxString m_stateLine;

    // The state lines of the own file and the template; a key given as
    // characters is ASCII.
    void WriteStateText(const wxString& section, const char* key, const wxString& value);
    void WriteStateText(const wxString& section, const wxString& key, const wxString& value);
    void WriteKeys(const wxString& section, const CdocStateKeys& keys, int item = -1);
    void WriteDataSection(CdocDoc& doc);
    void WriteFieldSection(CdocField& field, int column);
    void WriteSensorSection(const wxString& section, const wxString& calibSection, CxhwSensor& sensor, int item);
    void WriteCalibSection(const wxString& section, CxhwSenCalib& calib, int item);
    void WriteGraphSection(CdocDoc& doc);
    void WriteTableSection(CdocDoc& doc);
    void WriteSetupSection(CdocDoc& doc);
    void WriteAnnotationLine(const CdocAnnotation& annotation, int number);
    void WriteControlLine(const CdocControlItem& rule, int number);
    void WriteScopeSection(CdocDoc& doc);
    void WriteTimingSection(CdocDoc& doc);
    void WriteToolSection(CdocDoc& doc);
    void WriteBoxPublicInfoSection(CxutBoxPublicInfo& info);
    void WriteCalculateLine(const CdocCalc& calc, int number);
    void WritePredictSection(CdocDoc& doc);
    // A channel reference as a column number from 0, -1 when it is none of them.
    int ColumnOf(const CdocFieldKey& ref) const;
    // The reference to column n, empty when n is none of the columns read.
    CdocFieldKey ColumnRef(CdocDoc& doc, long n) const;
    void AfterReadingState(CdocDoc& doc);
    // Imports: recognise or make the elapsed-time and reading-number channels.
    void DetectTimeColumn(CdocDoc& doc);
    void DetectIndexColumn(CdocDoc& doc);
    static void UpgradeBoxInfo(CdocDoc& doc, CxutBoxPublicInfo& info);

private:
    bool ReadStateLine(CdocDoc& doc, const wxString& section, const wxString& key, const wxString& value);
    bool ReadFieldLine(CdocDoc& doc, const wxString& section, const wxString& key, wxString value);
    bool ReadDataLine(CdocDoc& doc, const wxString& key, const wxString& value);
    bool ReadGraphLine(CdocDoc& doc, const wxString& key, const wxString& value);
    bool ReadSetupLine(CdocDoc& doc, const wxString& key, const wxString& value);
    bool ReadTimingLine(CdocDoc& doc, const wxString& key, const wxString& value);
    bool ReadBoxLine(CdocDoc& doc, const wxString& section, const wxString& key, wxString value);
    bool ReadAnnotationLine(CdocDoc& doc, wxString value);
    bool ReadControlLine(CdocDoc& doc, const wxString& key, wxString value);
    bool ReadCalculateLine(CdocDoc& doc, const wxString& value);
    bool ReadPredictLine(CdocDoc& doc, const wxString& key, const wxString& value);
    bool HasMarks(CdocData& data) const;
    wxString Quoted(const wxString& text) const;
    bool ReadRows(CdocDoc& doc, wxString& line);
    void TakeMarkerColumn(CdocData& data);
    void KeepGivenPlaces(CdocData& data);
    void TakeImportedPlaces(CdocData& data);
    void WriteStateLine(const wxString& section, const wxString& key, const wxString& value);
    bool ReadDocKey(CdocDoc& doc, const wxString& key, wxString value);

    bool m_haveRow = false;
    // The lines read so far, counted from 1 as an editor does.
    int m_lineNumber = 0;
    // The columns and rows the "%%DataSize" line gave, before they were held
    // to the store.
    long m_fileColumns = 0;
    long m_fileRecords = 0;
    // Blank lines between the last header line and the first row.
    int m_blanksBeforeRow = 0;
    // The highest channel number of the "Field" lines read.
    int m_stateColumns = 0;
    // The places each column's "Field" lines gave, -1 where they gave none.
    std::array<int, DOC_MAX_FIELDS> m_givenPlaces{};
    // The units of each column as the file wrote them.
    std::array<wxString, DOC_MAX_FIELDS> m_rawUnits;
    // The most and the fewest decimals a number of each column of an import
    // was written with; -1 and INT_MAX for a column without numbers.
    std::array<int, DOC_MAX_FIELDS> m_cellPlaces{};
    std::array<int, DOC_MAX_FIELDS> m_cellFewestPlaces{};
    // Whether every number of each column of an import with more decimals
    // than its "%%MaxMin" numbers is the cell an export writes at their places.
    std::array<bool, DOC_MAX_FIELDS> m_cellsAsWritten{};
    // The decimals of each column's "%%MaxMin" numbers; -1 without the line.
    std::array<int, DOC_MAX_FIELDS> m_rangePlaces{};
};

// Field readers: each takes its field off the front of the line.
bool docSplitField(wxString& field, wxString& line);
// The field that starts at pos, split as docSplitField does; pos moves past
// its comma (to the end when there is none). Readers of many fields go along
// the line with it, as cutting the front off the line each time would copy
// the rest of the line for every field.
void docFieldAt(wxString& field, const wxString& line, size_t& pos);
bool docNextField(wxString& field, wxString& line);
bool docReadLongField(long& value, wxString& line);
bool docReadNumberField(double& value, wxString& line);
// The number a cell begins with, no value (DOC_NO_VALUE) when it begins with
// none or the number is not finite; rows are read more strictly than this.
float docReadCell(const wchar_t* cell, size_t length);
float docReadCell(const char* cell, size_t length);

// The most decimals a row cell is written with: enough for every digit of
// the smallest float. The longest cell that gives: a sign, the 39 digits of
// the largest float, the point and the decimals.
constexpr int kDocMostCellPlaces = 64;
constexpr size_t kDocLongestCell = 1 + 39 + 1 + kDocMostCellPlaces;
// A row cell of a file or of the table's copy: x at its channel's places
// where that reads back as x, else with the fewest more decimals that do,
// so that a file opened and saved again writes every cell as it was; small
// values keep their digits whatever the places. Written from at, which has
// room for kDocLongestCell characters; returns the end of the text.
char* docWriteCell(char* at, char* end, float x, int places);
