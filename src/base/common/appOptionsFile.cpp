/*
 * Keeps option records as key=value text and works out the order in which a logger search tries
 * its links. Read hands each line to ReadValue, which checks a number before it touches the field;
 * Write collects the pairs from WriteValue and passes the text to appWriteFileReplacing.
 * GetNextPort steps from the last link to the next, with no memory beyond its arguments, so
 * KeepsLink and SearchesAs can replay a whole search from USB and compare.
 */
#include "common/appOptionsFile.h"

#include "common/appReplaceFailure.h"
#include "common/appReplaceFile.h"

#include "transport/zxTextFile.h"
#include "transport/zxSerialPort.h"

#include <filesystem>
#include <system_error>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

// Link kinds of the logger search (serial ports are 1 to 99).
constexpr int kLinkUsb = 100;
constexpr int kLinkBluetooth = 102;
constexpr int kLinkBluetoothLE = 103;

// A whole decimal integer: an optional sign, digits, nothing else.
bool ParseWholeNumber(const wxString& text, long& out)
{
    size_t i = 0;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Refuses empty text and a lone sign.
    if (i == text.length())
        return false;
    for (size_t k = i; k < text.length(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
    }
    // Nine digits at most, leading zeros included: the largest, 999999999, still fits a 32-bit
    // int.
    if (text.length() - i > 9) // far beyond every accepted range
        return false;
    return text.ToLong(&out);
}

// Both bounds are included, and the field is written only on success. For a range of 1 to 4, "+3"
// gives 3, while "5" leaves the earlier value in place.
bool ReadNumber(const wxString& value, int low, int high, int& field)
{
    long n = 0;
    if (!ParseWholeNumber(value, n) || n < low || n > high)
        return false;
    field = int(n);
    return true;
}

// Takes 0 or 1 as a number, so "01" is true and the word "true" is refused.
bool ReadFlag(const wxString& value, bool& field)
{
    int n = 0;
    if (!ReadNumber(value, 0, 1, n))
        return false;
    field = n == 1;
    return true;
}

wxString NumberText(int n)
{
    return wxString::Format("%d", n);
}

wxString FlagText(bool b)
{
    return b ? "1" : "0";
}

} // namespace

// Keys match in any letter case. False means an unknown key or a refused number or flag; texts are
// taken as they come, even empty.
bool CappOptionsFile::ReadValue(const wxString& key, const wxString& value)
{
    if (key.IsSameAs("PortBtooth", false))
        return ReadNumber(value, 0, 99, PortBtooth);
    if (key.IsSameAs("PortSerial", false))
        return ReadNumber(value, 0, 99, PortSerial);
    if (key.IsSameAs("PortType", false))
        return ReadNumber(value, 0, 2, PortType);
    if (key.IsSameAs("UserLevel", false))
        return ReadNumber(value, 1, 4, UserLevel);
    if (key.IsSameAs("MaxSensingPlaces", false))
        return ReadNumber(value, 0, 5, MaxSensingPlaces);
    if (key.IsSameAs("MaxTimingPlaces", false))
        return ReadNumber(value, 0, 5, MaxTimingPlaces);
    if (key.IsSameAs("UserSave", false))
        return ReadFlag(value, UserSave);
    if (key.IsSameAs("FileFolder", false)) {
        FileFolder = value;
        return true;
    }
    if (key.IsSameAs("ManagerMode", false))
        return ReadFlag(value, ManagerMode);
    if (key.IsSameAs("BluetoothName", false)) {
        BluetoothName = value;
        return true;
    }
    if (key.IsSameAs("BluetoothAddress", false)) {
        BluetoothAddress = value;
        return true;
    }
    if (key.IsSameAs("BluetoothSmart", false))
        return ReadFlag(value, BluetoothSmart);
    if (key.IsSameAs("BluetoothSmartUUID", false)) {
        BluetoothSmartUUID = value;
        return true;
    }
    if (key.IsSameAs("BluetoothSmartName", false)) {
        BluetoothSmartName = value;
        return true;
    }
    return false;
}

// The indexes must run from 0 without a gap, since Write stops at the first false and would drop
// what follows. A new option needs a case here, a branch in ReadValue and a higher kValueCount.
bool CappOptionsFile::WriteValue(int i, wxString& key, wxString& value) const
{
    switch (i) {
    case 0: key = "PortBtooth"; value = NumberText(PortBtooth); return true;
    case 1: key = "PortSerial"; value = NumberText(PortSerial); return true;
    case 2: key = "PortType"; value = NumberText(PortType); return true;
    case 3: key = "UserLevel"; value = NumberText(UserLevel); return true;
    case 4: key = "UserSave"; value = FlagText(UserSave); return true;
    case 5: key = "FileFolder"; value = FileFolder; return true;
    case 6: key = "MaxSensingPlaces"; value = NumberText(MaxSensingPlaces); return true;
    case 7: key = "MaxTimingPlaces"; value = NumberText(MaxTimingPlaces); return true;
    case 8: key = "ManagerMode"; value = FlagText(ManagerMode); return true;
    case 9: key = "BluetoothName"; value = BluetoothName; return true;
    case 10: key = "BluetoothAddress"; value = BluetoothAddress; return true;
    case 11: key = "BluetoothSmart"; value = FlagText(BluetoothSmart); return true;
    case 12: key = "BluetoothSmartUUID"; value = BluetoothSmartUUID; return true;
    case 13: key = "BluetoothSmartName"; value = BluetoothSmartName; return true;
    default: return false;
    }
}

// True means that the file was opened, not that its lines were good. Options it lacks or gives
// wrongly keep what the record held before, and of two good lines with one key the later wins.
bool CappOptionsFile::Read(const wxString& path)
{
    wxLogNull quiet;
    zxTextFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path))
        return false;
    for (size_t i = 0; i < file.GetLineCount(); ++i) {
        wxString line = file[i];
        line.Trim(true).Trim(false);
        if (line.empty())
            continue;
        // The first equals sign divides the line, so a value may hold more of them: "FileFolder =
        // /a=b" gives the value "/a=b". The outer ends are trimmed already, which leaves only the
        // blanks around the sign.
        const int equals = line.Find('=');
        if (equals == wxNOT_FOUND)
            continue;
        wxString key = line.Left(size_t(equals));
        wxString value = line.Mid(size_t(equals) + 1);
        key.Trim(true);
        value.Trim(false);
        ReadValue(key, value);
    }
    return true;
}

bool CappOptionsFile::Write(const wxString& path, const CappFileAccess& whenNew, CappReplaceFailure* failure) const
{
    wxString text;
    wxString key;
    wxString value;
    for (int i = 0; WriteValue(i, key, value); ++i)
        text << key << "=" << value << "\n";
    return appWriteFileReplacing(path, text, whenNew, failure);
}

bool appWriteFileReplacing(const wxString& path, const wxString& text, const CappFileAccess& whenNew,
                           CappReplaceFailure* failure)
{
    wxLogNull quiet;
    const wxFileName name(path);
    if (!name.DirExists()) {
        std::error_code error;
        // With an error_code the failure comes back as a value, not as an exception, and can be
        // passed on with the folder's name.
        std::filesystem::create_directories(std::filesystem::path(name.GetPath().utf8_string()), error);
        if (error) {
            if (failure)
                failure->Set(APP_REPLACE_FOLDER, error.value(), name.GetPath());
            return false;
        }
    }
    // The length counts UTF-8 bytes, not characters, so text beyond ASCII is written whole.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return appReplaceFile(path, bytes.data(), bytes.length(), whenNew, failure);
}

// Takes the last link in port and puts the next in its place. A link with no successor leads back
// to USB (100), which closes the round. With PortType 0 and Bluetooth LE in use the round is 100,
// 103, 1, 2, 100; without LE, 103 is left out.
void CappOptionsFile::GetNextPort(int& port, wxString& name, bool bluetoothLEAllowed) const
{
    const bool le = BluetoothSmart && bluetoothLEAllowed;
    const int last = port;
    int next = kLinkUsb;
    switch (PortType) {
    // With LE the round is 100, 103, 102, 100.
    case 1:
        if (last == kLinkUsb)
            next = le ? kLinkBluetoothLE : kLinkBluetooth;
        else if (last == kLinkBluetoothLE)
            next = kLinkBluetooth;
        break;
    // With LE and PortSerial 4 the round is 100, 103, 4, 100.
    case 2:
        if (last == kLinkUsb)
            next = le ? kLinkBluetoothLE : PortSerial;
        else if (last == kLinkBluetoothLE)
            next = PortSerial;
        break;
    default:
        if (last == 1)
            next = 2;
        else if (last == kLinkUsb)
            next = le ? kLinkBluetoothLE : 1;
        else if (last == kLinkBluetoothLE)
            next = 1;
        break;
    }
    port = next;
    // USB and Bluetooth LE go without a name, so one left from the previous link must not remain.
    name.clear();
    if (next == kLinkBluetooth)
        name = BluetoothAddress;
    else if (next >= 1 && next <= 99)
        zxSerialPortPath(name, next);
}

bool CappOptionsFile::KeepsLink(const CappOptionsFile& was, int port, const wxString& name) const
{
    // The LE link has no name in the walk, so a change of logger shows only in the UUID.
    if (port == kLinkBluetoothLE && BluetoothSmartUUID != was.BluetoothSmartUUID)
        return false;
    // USB first, then at most three links before USB comes again.
    int next = kLinkUsb;
    wxString nextName;
    for (int step = 0; step < 4; ++step) {
        if (next == port && nextName == name)
            return true;
        // LE is allowed here because it only adds a link to the round and removes none. Example:
        // port 2 is found under PortType 0, but under PortType 1 the walk is 100, 103, 102, 100
        // and the answer is false.
        GetNextPort(next, nextName, true);
    }
    return false;
}

// Compares what the searches do, not the fields: two records that differ only in PortSerial still
// match under PortType 1, which does not use it.
bool CappOptionsFile::SearchesAs(const CappOptionsFile& other) const
{
    if (BluetoothSmartUUID != other.BluetoothSmartUUID)
        return false;
    // A search goes through at most three links before USB comes again.
    for (const bool le : {false, true}) {
        int mine = kLinkUsb;
        int theirs = kLinkUsb;
        wxString myName;
        wxString theirName;
        for (int step = 0; step < 4; ++step) {
            GetNextPort(mine, myName, le);
            other.GetNextPort(theirs, theirName, le);
            if (mine != theirs || myName != theirName)
                return false;
        }
    }
    return true;
}
