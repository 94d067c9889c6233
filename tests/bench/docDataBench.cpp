// The logging step of a full store: 20 channels, 20001 records, through
// SetCurrentValues and StoreCurrentValues, as the 100 ms tick does it. Then
// what a user waits for on a full store of lab readings: Integrate (a new
// area channel), the Smooth slider at its widest and the Information box with
// best lines on the fullest store.
#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "document/docDoc.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <wx/init.h>

namespace {

void SetUpStore(CdocDoc& doc)
{
    for (int i = 0; i < 6; ++i) {
        CxhwSensor& sensor = doc.m_boxInfo.m_sensors[i];
        sensor = CxhwSensor();
        sensor.m_idCode = sensor.m_calib.m_ident = sensor.m_calib.m_index = 10 + i;
        sensor.m_idType = sensor.m_calType = 2;
        sensor.m_calib.m_gain = 0.01f;
    }
    doc.m_boxInfo.m_info.m_maxSensors = 6;
    CdocData& data = doc.m_data;
    data.m_maxRecords = DOC_MAX_SAMPLES;
    data.AddTimeField(true, false);
    data.AddReadingField(true, false);
    data.SyncSensorFields(false, true, -1, -1);
    while (data.m_fields.GetCount() < DOC_MAX_FIELDS)
        data.AddManualField(nullptr);
    doc.m_state = DOC_STATE_RUNNING;
}

void StoreRecords(benchmark::State& state)
{
    CgumResCore res;
    res.LoadStrings();
    CappOptions options;
    CdocDoc doc;
    SetUpStore(doc);
    int raw[6] = {100, 200, 300, 400, 500, 600};
    for (auto _ : state) {
        doc.m_data.m_logNext = 0;
        doc.m_data.InitCurrentValues();
        for (int n = 0; n < DOC_MAX_SAMPLES; ++n) {
            raw[0] = n & 0xFFFF;
            doc.m_data.SetCurrentValues(raw, true, false);
        }
        benchmark::DoNotOptimize(doc.m_data.m_fields.GetAt(5)->m_samples[20000]);
    }
    state.SetItemsProcessed(state.iterations() * DOC_MAX_SAMPLES);
    // Seconds per record; the 100 ms tick allows well under 1 ms.
    state.counters["per_record"] = benchmark::Counter(double(state.iterations()) * DOC_MAX_SAMPLES,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StoreRecords)->Unit(benchmark::kMillisecond);

// 20001 readings at 0.1 s: a time channel and channels of air pressure near
// 101.3 kPa, a temperature in kelvin and a mass near 1000 g.
CdocFieldKey SetUpLabStore(CdocDoc& doc, int channels = 5)
{
    CdocData& data = doc.m_data;
    data.m_interval = 0.1;
    data.m_maxRecords = DOC_MAX_SAMPLES;
    data.AddTimeField(true, false);
    data.m_records = DOC_MAX_SAMPLES;
    CdocFieldKey first;
    for (int c = 0; c < channels; ++c) {
        CdocFieldKey key;
        data.AddManualField(&key);
        CdocField& field = *data.m_fields.Find(key);
        field.m_places = c % 5 == 4 ? 2 : 3;
        const double base = c % 5 == 3 ? 293.15 : c % 5 == 4 ? 1000.0 : 101.3;
        for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
            field.m_samples[i] = field.m_unsmoothed[i] = float(base + 0.05 * std::sin(i * 0.37 + c));
        field.UpdateDataRange();
        if (c == 0)
            first = key;
    }
    doc.m_state = DOC_STATE_STOPPED;
    return first;
}

void Integrate(benchmark::State& state)
{
    CgumResCore res;
    res.LoadStrings();
    CappOptions options;
    CdocDoc doc;
    CdocFieldKey pressure = SetUpLabStore(doc);
    for (auto _ : state) {
        CdocFieldKey area;
        doc.m_data.CreateFunctionField(pressure, CdocFieldKey(), FUNCTION_AREA, &area);
        benchmark::DoNotOptimize(doc.m_data.m_fields.Find(area)->m_samples[20000]);
        doc.m_data.DeleteField(area);
    }
}
BENCHMARK(Integrate)->Unit(benchmark::kMillisecond);

void SmoothWidest(benchmark::State& state)
{
    CgumResCore res;
    res.LoadStrings();
    CappOptions options;
    CdocDoc doc;
    CdocFieldKey pressure = SetUpLabStore(doc);
    for (auto _ : state) {
        // The slider's widest half-width.
        doc.m_data.SetFieldSmoothing(pressure, 20);
        benchmark::DoNotOptimize(doc.m_data.m_fields.Find(pressure)->m_samples[20000]);
    }
}
BENCHMARK(SmoothWidest)->Unit(benchmark::kMillisecond);

// The Information box on the fullest store: every channel a reading, the
// graph against time with best lines on, so that each gets its line. One
// display frame is 16 ms.
void InformationText(benchmark::State& state)
{
    CgumResCore res;
    res.LoadStrings();
    CappOptions options;
    CdocDoc doc;
    CdocFieldKey first = SetUpLabStore(doc, DOC_MAX_FIELDS - 1);
    doc.m_graph.SetAxes(doc.m_data.m_fields.GetAt(0), doc.m_data.m_fields.Find(first), nullptr);
    doc.m_graph.ToggleBest();
    for (auto _ : state) {
        wxString text;
        doc.GetInformationText(text);
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(InformationText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
