#pragma once
#include "common/appFileAccess.h"

class CappReplaceFailure;

#include <wx/string.h>

// One complete set of option values, as kept in Settings.txt or Options.txt.
class CappOptionsFile
{
public:
    static constexpr int kValueCount = 14;

    virtual ~CappOptionsFile() = default;

    bool ReadValue(const wxString& key, const wxString& value);
    bool WriteValue(int i, wxString& key, wxString& value) const;
    bool Read(const wxString& path);
    // A new file takes whenNew's access (appReplaceFile); on a failure,
    // failure (where given) tells why.
    bool Write(const wxString& path, const CappFileAccess& whenNew = CappFileAccess(),
               CappReplaceFailure* failure = nullptr) const;
    void GetNextPort(int& port, wxString& name, bool bluetoothLEAllowed) const;
    // Whether a logger search by the other record tries the same links, by
    // the same names and for the same Bluetooth LE logger, in the same order.
    bool SearchesAs(const CappOptionsFile& other) const;
    // Whether a search by this record still tries the port, by the name,
    // that a search by was found a logger on; over Bluetooth LE, for the
    // logger was selected.
    bool KeepsLink(const CappOptionsFile& was, int port, const wxString& name) const;

    bool ManagerMode = true;
    int PortType = 0; // 0 automatic, 1 Bluetooth, 2 serial port
    int PortBtooth = 6;
    int PortSerial = 4;
    int UserLevel = 4;
    wxString FileFolder;
    bool UserSave = false;
    int MaxSensingPlaces = 2;
    int MaxTimingPlaces = 3;
    wxString BluetoothName;
    wxString BluetoothAddress;
    bool BluetoothSmart = true;
    wxString BluetoothSmartUUID;
    wxString BluetoothSmartName;
};

// Writes text as a whole new file: a temporary file beside it is renamed over
// the old one only when everything was written, so a failure never loses the
// previous file. Creates the missing folders first. On a failure, failure
// (where given) tells why.
bool appWriteFileReplacing(const wxString& path, const wxString& text,
                           const CappFileAccess& whenNew = CappFileAccess(), CappReplaceFailure* failure = nullptr);
