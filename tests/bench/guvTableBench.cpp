// The table panel on a full store: 20 channels of 20000 records in a grid
// on the display: a whole rebuild, and the tick that brings one new record
// during a run.
#include "app/gumApp.h"
#include "document/docHint.h"
#include "docview/gumDoc.h"
#include "views/guvTableView.h"
#include "views/guvTableWin.h"
#include "support/testWait.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

wxAppConsole* wxCreateApp();

namespace {

constexpr int kRecords = DOC_MAX_SAMPLES - 1;

// The table view on a grid of its own.
class CbenchTableView : public CguvTableView
{
public:
    wxWindow* GetWindow() override { return m_grid; }
    CguvTableWin* m_grid = nullptr;
};

struct CbenchTable
{
    CbenchTable()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Table", wxDefaultPosition, wxSize(1200, 800));
        view.m_grid = new CguvTableWin(frame);
        CdocData& data = doc.m_doc.m_data;
        data.RemoveAllFields();
        data.AddReadingField(true, false);
        while (data.m_fields.GetCount() < DOC_MAX_FIELDS)
            data.AddManualField(nullptr);
        for (int n = 0; n < data.m_fields.GetCount(); ++n) {
            CdocField& field = *data.m_fields.GetAt(n);
            field.m_places = 2;
            for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
                field.m_samples[i] = float(i % 997) * 1.25f - 300.0f + float(n);
            field.UpdateDataRange();
        }
        data.SetRecords(kRecords);
        view.SetDocument(&doc);
        view.OnCreate(&doc, 0);
        frame->Show();
        // Mapped (the window manager takes its time) and painted once, so
        // that the grid draws as on the screen.
        wxEventLoop loop;
        wxEventLoopBase::SetActive(&loop);
        qvtest::WaitUntil([&] {
            Dispatch();
            return view.m_grid->IsShownOnScreen();
        });
        view.m_grid->Update();
        Dispatch();
        Hint(HINT_DATA_RESET);
        Dispatch();
        wxEventLoopBase::SetActive(nullptr);
    }

    ~CbenchTable()
    {
        doc.GetViews().DeleteObject(&view);
        view.SetDocument(nullptr);
        view.m_grid = nullptr;
        frame->Destroy();
    }

    void Dispatch()
    {
        wxTheApp->ProcessPendingEvents();
        while (wxEventLoopBase::GetActive()->Pending())
            wxEventLoopBase::GetActive()->Dispatch();
        wxTheApp->ProcessIdle();
        view.m_grid->Update();
    }

    void Hint(int code, int data = -1)
    {
        CdocHint hint(code, data >= 0 ? &data : nullptr);
        doc.UpdateAllViews(nullptr, &hint);
    }

    CgumDoc doc;
    CbenchTableView view;
    wxFrame* frame = nullptr;
};

void Rebuild(benchmark::State& state)
{
    CbenchTable b;
    for (auto _ : state) {
        b.Hint(HINT_DATA_RESET);
        b.view.m_grid->Update();
    }
}
BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond);

// The last record shown, followed and painted; taken away again outside the
// timing.
void NewRecord(benchmark::State& state)
{
    CbenchTable b;
    CdocData& data = b.doc.m_doc.m_data;
    for (auto _ : state) {
        data.SetRecords(kRecords + 1);
        b.Hint(HINT_SAMPLE_UPDATED, kRecords);
        b.Hint(HINT_NEW_DATA);
        b.Hint(HINT_SCROLL_TO, kRecords);
        b.view.m_grid->Update();
        state.PauseTiming();
        data.SetRecords(kRecords);
        b.Hint(HINT_SCROLL_TO, 0);
        b.view.m_grid->Update();
        state.ResumeTiming();
    }
}
BENCHMARK(NewRecord)->Unit(benchmark::kMillisecond);

} // namespace

// Needs a display: run it with scripts/with-display.sh.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInitializerFunction(wxCreateApp);
    int wxArgc = 1;
    char name[] = "quorvanti";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return EXIT_SUCCESS;
}
