#include "common/gumAdminHelper.h"

#include "common/gumResCore.h"
#include "transport/zxStopWatch.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/process.h>
#include <wx/txtstrm.h>
#include <wx/utils.h>

namespace {

// Full-resolution modification time: a copy within the same second must count.
bool ModificationTime(const wxString& path, std::filesystem::file_time_type& out)
{
    std::error_code error;
    const std::filesystem::path p(path.utf8_string());
    if (!std::filesystem::is_regular_file(p, error))
        return false;
    out = std::filesystem::last_write_time(p, error);
    return !error;
}

// What the program wrote to its error output, its lines joined by blanks.
wxString ErrorText(wxProcess& process)
{
    wxString text;
    wxInputStream* errors = process.GetErrorStream();
    if (!errors)
        return text;
    wxTextInputStream lines(*errors);
    while (!errors->Eof()) {
        wxString line = lines.ReadLine();
        line.Trim(true).Trim(false);
        if (line.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += line;
    }
    return text;
}

// The helper's own codes, and the password program's, in words; its error
// output, when it wrote any, says the rest.
wxString FailureText(long code, const wxString& errors, const wxString& program)
{
    wxString text;
    if (code == gumADMIN_NO_PASSWORD_PROGRAM)
        return _("No program that asks for an administrator's password (pkexec) is installed on this "
                 "computer.");
    if (code == 126)
        text = _("The request for an administrator's password was dismissed.");
    else if (code == 127)
        text = _("An administrator's password was refused or could not be asked for.");
    if (errors.empty())
        return text.empty() ? wxString::Format(_("The program that installs the file, %s, ended with code %ld."),
                                               program, code)
                            : text;
    return text.empty() ? errors : text + " (" + errors + ")";
}

void SetWhy(wxString* why, const wxString& text)
{
    if (why)
        *why = text;
}

} // namespace

bool gumRunAdminHelper(const wxString& source, const wxString& destination, wxString* why)
{
    std::filesystem::file_time_type before;
    const bool existed = ModificationTime(destination, before);

    wxFileName program;
    if (CgumResCore* res = gumGetResCore())
        res->GetResourceFile(program, "OSX", "QuorvantiAdmin", wxString());
    if (!program.IsOk() || !program.FileExists()) {
        SetWhy(why, program.IsOk()
                        ? wxString::Format(_("The program that installs the file, %s, is missing."),
                                           program.GetFullPath())
                        : _("The program that installs the file is missing."));
        return false;
    }

    // An argument vector, not a command line: folder names may hold quotes.
    const std::string programPath = program.GetFullPath().utf8_string();
    const std::string sourcePath = source.utf8_string();
    const std::string destinationPath = destination.utf8_string();
    const char* const argv[] = {programPath.c_str(), sourcePath.c_str(), destinationPath.c_str(), nullptr};
    // Its error output (a refused password, say) is kept for the message
    // rather than lost on a terminal the user never sees.
    wxProcess process;
    process.Redirect();
    const long code = wxExecute(argv, wxEXEC_SYNC, &process);
    const wxString errors = ErrorText(process);

    // A helper that failed installed nothing: no need to watch for the file.
    if (code != 0) {
        SetWhy(why, FailureText(code, errors, program.GetFullPath()));
        return false;
    }
    CzxStopWatch watch;
    for (;;) {
        std::filesystem::file_time_type now;
        if (ModificationTime(destination, now) && (!existed || now != before))
            return true;
        if (watch.TimeInMicro() > 2999999) {
            if (!errors.empty())
                SetWhy(why, errors);
            else
                SetWhy(why, wxString::Format(_("The program that installs the file, %s, changed nothing."),
                                             program.GetFullPath()));
            return false;
        }
        wxMilliSleep(200);
    }
}
