#pragma once
#include "document/appOptions.h"
#include "app/gumClickGuard.h"
#include "app/gumRes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"

#include <array>
#include <memory>
#include <wx/app.h>
#include <wx/font.h>
#include <wx/intl.h>

class CgumDoc;
class CgumWaitPresenter;
class CdocDoc;
class CgumDocManager;
class CgumFrame;
class wxDocTemplate;
class wxHtmlHelpController;
class wxSingleInstanceChecker;
class wxWindow;

// The one application object; it owns every long-lived manager.
class CgumApp : public wxApp
{
public:
    CgumApp();
    ~CgumApp() override;

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    bool OnInitLocale();
    void LoadFileHistory();
    void SaveFileHistory();
    CgumDoc* GetCurrentDocument();
    CdocDoc* GetCurrentDocDoc();
    void ShowHelp(const wxString& page, wxWindow* parent);
    wxFont& GetGuiFont();

    CgumDocManager* m_docManager = nullptr;
    std::array<wxDocTemplate*, 6> m_templates{};
    wxHtmlHelpController* m_help = nullptr;
    wxLocale m_locale;
    wxSingleInstanceChecker* m_checker = nullptr;
    CgumFrame* m_frame = nullptr;
    CgumRes m_res;
    // A logger thread that a stop let go of may still reach these: while one
    // runs, the process ends before they are freed (OnExit).
    std::unique_ptr<CxhwSenFile> m_senFile = std::make_unique<CxhwSenFile>();
    std::unique_ptr<CxhwBoxes> m_boxes = std::make_unique<CxhwBoxes>();
    wxFont m_guiFont;
    CappOptions m_options;
    // What the user sees while the program waits for the logger.
    std::unique_ptr<CgumWaitPresenter> m_waitPresenter;
    // Keeps a double click's second from acting on what took the first's place.
    CgumClickGuard m_clickGuard;
    // Set by --simulate: the connect loop opens the simulated logger.
    bool m_simulate = false;

    // Brings down what a start that failed half-way had made (OnExit is not
    // called then).
    void EndFailedStart();

private:
    bool PressHelpButton(wxKeyEvent& event);
    // While a start waits for the logger: -1 for Start, Stop and Store by
    // menu or bar, which go on to the document; 1 for their keys, given to
    // it here; 0 for anything else.
    int PassRunPress(wxEvent& event);
};

wxDECLARE_APP(CgumApp);

// The open document's State and Activity as last recorded, for tool bars.
class CgumAppState
{
public:
    virtual ~CgumAppState() = default;
    void Save();
    bool Changed();

    int m_state = 0;
    int m_activity = 0;
};

// Installs the configuration file as the toolkit's global configuration.
void gumCreateConfig();
class wxConfigBase;
wxConfigBase* gumGetConfig();
