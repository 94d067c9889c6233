// School-lab data through the commands that compute from it: the Information
// box, Best Line Fit and the "Best straight line fit to" channel, Integrate,
// Differentiate, the graph's area and gradient tools, Smooth, formulas and
// Product, unit conversions. Each figure is compared, as the program shows it,
// with the same computation done exactly here on the decimals the readings
// stand for (long double, two passes where a mean is taken), rounded once into
// a float where the program stores the result.
#include "core/data/calcTestSupport.h"
#include "core/data/opsTestSupport.h"
#include "core/files/docFileMemory.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using qvtest::OpsTest;

namespace {

using Real = long double;

// One figure: what the program shows, and the exact text.
struct Figure
{
    wxString shown;
    wxString exact;
};
using Figures = std::vector<Figure>;

// A value at the given places; below 0 rounded to tens, hundreds, ...; zero
// without a sign.
wxString AtPlaces(Real v, int places)
{
    if (places >= 0) {
        const wxString text = wxString::Format("%.*f", places, double(v));
        return text == wxString::Format("%.*f", places, -0.0) ? wxString::Format("%.*f", places, 0.0) : text;
    }
    const Real unit = std::pow(Real(10), -places);
    return wxString::Format("%.0f", double(std::round(v / unit) * unit));
}

// The exact value at the places it must show, rounded once into a float
// first where the program keeps it in one; no value shows empty.
Figure Stored(const wxString& shown, Real exact, int places)
{
    if (exact == Real(DOC_NO_VALUE))
        return {shown, wxString()};
    return {shown, AtPlaces(Real(float(exact)), places)};
}
Figure Unrounded(const wxString& shown, Real exact, int places)
{
    return {shown, AtPlaces(exact, places)};
}

// Readings that a file or a logger gives: decimal texts at some places,
// stored as floats.
std::vector<double> Decimals(int n, int places, const std::function<double(int)>& value)
{
    std::vector<double> out;
    const double scale = std::pow(10.0, places);
    for (int i = 0; i < n; ++i)
        out.push_back(std::round(value(i) * scale) / scale);
    return out;
}

// Air pressure near 101.3 kPa +- 0.05, and a mass near 1000.00 g.
std::vector<double> Pressure(int n)
{
    return Decimals(n, 3, [](int i) { return 101.3 + 0.04 * std::sin(0.37 * i) + 0.01 * std::sin(0.011 * i); });
}
std::vector<double> Mass(int n)
{
    return Decimals(n, 2, [](int i) { return 1000.0 + 0.04 * std::sin(0.53 * i) + 0.01 * std::cos(0.007 * i); });
}

class LabFigures : public OpsTest
{
public:
    using OpsTest::Data;
    using OpsTest::Fields;
    using OpsTest::KeyOf;
    using OpsTest::Resolve;
    CdocDoc& Doc() { return m_doc; }

    // A channel of readings at the given places; missing ones are NAN.
    CdocField& Readings(const std::vector<double>& values, int places, const wxString& name, const wxString& unit,
                        int content = CONTENT_MANUAL)
    {
        CdocField& field = AddChannel(content, {}, name, unit);
        for (size_t i = 0; i < values.size(); ++i)
            field.m_samples[i] = field.m_unsmoothed[i] = qvtest::ToSample(values[i]);
        Data().m_records = std::max(Data().m_records, int(values.size()));
        field.UpdateDataRange();
        field.m_now = field.m_dataRange;
        field.m_places = places;
        return field;
    }
    // A time column, the first time and the step as read from a file, with
    // the store's interval.
    CdocField& Times(int n, double first, double step, int places)
    {
        Data().m_interval = step;
        return Readings(Decimals(n, 6, [=](int i) { return first + step * i; }), places, "Time", "s",
                        CONTENT_ELAPSED_TIME);
    }
    void Stop(CdocField* x, CdocField* y)
    {
        m_doc.m_state = DOC_STATE_STOPPED;
        m_doc.m_graph.SetAxes(x, y, nullptr);
    }

    CdocField& Made(const CdocField& a, int mode, const CdocField* b = nullptr)
    {
        CdocFieldKey out;
        EXPECT_TRUE(Data().CreateFunctionField(KeyOf(a), b ? KeyOf(*b) : CdocFieldKey(), mode, &out));
        return *Resolve(out);
    }
    // A formula channel at the given places, typed key by key.
    CdocField& Formula(const std::string& keys, const std::vector<CdocField*>& channels, int places,
                       const wxString& name)
    {
        CdocFieldKey key;
        EXPECT_TRUE(Data().AddFormulaField(&key));
        CdocField& field = *Resolve(key);
        field.m_places = places;
        field.m_name = name;
        CdocCalc* calc = m_doc.m_calcs.FindByChannel(&field);
        EXPECT_EQ(qvtest::PressKeys(*calc, keys, channels), keys.size());
        EXPECT_TRUE(calc->Parse());
        m_doc.m_calcs.RecalculateAll();
        return field;
    }
    // Each row of a channel as the table shows it, against the exact value.
    Figures Rows(const CdocField& field, const std::function<Real(int)>& exact, int places)
    {
        Figures out;
        for (int i = 0; i < Data().m_records; ++i)
            out.push_back(Stored(field.GetDisplayText(-1, field.m_samples[i]), exact(i), places));
        return out;
    }
    // The value of a line of the Information box in the named channel's part.
    wxString Info(const wxString& channel, const wxString& label)
    {
        wxString text;
        m_doc.GetInformationText(text);
        const size_t part = text.find(" Name: " + channel);
        const size_t line = text.find(" " + label + ": ", part);
        if (part == wxString::npos || line == wxString::npos)
            return "(none)";
        const size_t value = line + label.length() + 3;
        return text.Mid(value, text.find_first_of(" \r\n", value) - value);
    }
    // The read-out of a graph tool for a channel, the cursor placed at one
    // record and moved to another.
    wxString Tool(int type, const CdocField& x, const CdocField& y, int from, int to)
    {
        auto fraction = [&x](int i) { return (x.m_samples[i] - x.m_now.m_min) / (x.m_now.m_max - x.m_now.m_min); };
        m_doc.m_tool.SetTool(type);
        m_doc.m_tool.ClickAt(fraction(from), 0.5f);
        m_doc.m_tool.MoveCursor(fraction(to), 0.5f);
        wxString text;
        m_doc.m_tool.GetValueText(text, &y);
        return text;
    }
};

// Exact computations on the decimals the stored samples stand for: a sample
// typed or read at its channel's places is that decimal; one that no decimal
// at those places reads back as (a logger's conversion) is its float.
Real S(const CdocField& f, int i)
{
    const float v = f.m_samples[i];
    const Real scale = std::pow(Real(10), f.m_places);
    const Real typed = std::round(Real(v) * scale) / scale;
    return float(typed) == v ? typed : Real(v);
}
bool Has(const CdocField& f, int i)
{
    return !docIsNoValue(f.m_samples[i]);
}
Real Mean(const CdocField& f, int n)
{
    Real sum = 0;
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (Has(f, i)) {
            sum += S(f, i);
            ++count;
        }
    return sum / count;
}
Real Deviation(const CdocField& f, int n)
{
    const Real mean = Mean(f, n);
    Real squares = 0;
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (Has(f, i)) {
            squares += (S(f, i) - mean) * (S(f, i) - mean);
            ++count;
        }
    return std::sqrt(squares / count);
}
// The least-squares line through (x(i), y_i).
void Line(const std::function<Real(int)>& x, const CdocField& y, int n, Real& m, Real& c)
{
    Real mx = 0;
    for (int i = 0; i < n; ++i)
        mx += x(i) / n;
    const Real my = Mean(y, n);
    Real sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (x(i) - mx) * (S(y, i) - my);
        sxx += (x(i) - mx) * (x(i) - mx);
    }
    m = sxy / sxx;
    c = my - m * mx;
}
wxString LineLabel(Real m, Real c, int mPlaces = 4, int cPlaces = 4)
{
    return "y = " + AtPlaces(m, mPlaces) + " x + " + AtPlaces(c, cPlaces);
}
// The running area of y against times step apart, from record a to record i,
// each missing reading bridged by the trapezoid between its neighbours.
Real Area(const CdocField& y, Real step, int a, int i)
{
    Real area = 0;
    int last = Has(y, a) ? a : -1;
    for (int k = a + 1; k <= i; ++k) {
        if (!Has(y, k))
            continue;
        if (last >= 0)
            area += (k - last) * step * (S(y, last) + S(y, k)) / 2;
        last = k;
    }
    return area;
}
// The centred gradient at record i of readings step apart.
Real Gradient(const CdocField& y, Real step, int i, int n)
{
    const int left = std::max(i - 1, 0), right = std::min(i + 1, n - 1);
    return (S(y, right) - S(y, left)) / ((right - left) * step);
}
// The mean of the unsmoothed readings from i - w to i + w.
Real Window(const CdocField& y, int w, int i, int n)
{
    Real sum = 0;
    int count = 0;
    for (int k = std::max(i - w, 0); k <= std::min(i + w, n - 1); ++k) {
        sum += Real(y.m_unsmoothed[k]);
        ++count;
    }
    return sum / count;
}

// Temperatures at 1 place warming from -18.5 through 0, as a logger's
// table holds them.
std::vector<double> Warming(int n)
{
    return Decimals(n, 1, [n](int i) { return -18.5 + 19.5 * i / (n - 1); });
}
// The first cell of each of the saved file's last n rows.
std::vector<std::string> FirstCells(const std::string& bytes, int n)
{
    std::vector<std::string> rows;
    for (size_t at = 0, end = 0; at < bytes.size(); at = end + 2) {
        end = std::min(bytes.find("\r\n", at), bytes.size());
        rows.push_back(bytes.substr(at, std::min(bytes.find(',', at), end) - at));
    }
    rows.erase(rows.begin(), rows.end() - std::min<ptrdiff_t>(n, ptrdiff_t(rows.size())));
    return rows;
}
// A conversion, tare or custom scale (gain and offset as its dialog passes
// them, the exact ones they stand for) and then its reverse: the table of
// the converted channel shows each exact result at the places given; back,
// the table and the saved file show every reading as it was.
Figures ConvertAndBack(LabFigures& t, double gain, double offset, Real exactGain, Real exactOffset, int places,
                       double backGain, double backOffset, const std::vector<double>& readings = Warming(601))
{
    const int n = int(readings.size());
    CdocField& c = t.Readings(readings, 1, "Temperature", "C");
    t.Stop(nullptr, &c);
    auto convert = [&t, &c](double g, double o) {
        // A tare is a gain of 1 and the offset its dialog gives.
        if (g == 1.0)
            EXPECT_TRUE(t.Data().TareField(LabFigures::KeyOf(c), o));
        else
            EXPECT_TRUE(t.Data().ConvertField(LabFigures::KeyOf(c), "Temperature", "C", g, o));
    };
    convert(gain, offset);
    Figures out = t.Rows(c, [&](int i) { return Real(readings[size_t(i)]) * exactGain + exactOffset; }, places);
    convert(backGain, backOffset);
    for (const Figure& f : t.Rows(c, [&](int i) { return Real(readings[size_t(i)]); }, 1))
        out.push_back(f);
    const std::vector<std::string> cells = FirstCells(qvtest::WriteDocBytes(t.Doc()), n);
    for (int i = 0; i < n && i < int(cells.size()); ++i)
        out.push_back({cells[size_t(i)], AtPlaces(readings[size_t(i)] + 0.0, 1)});
    return out;
}

// A column imported beside a time column, with the header line given: the
// table shows each cell as it was written.
Figures Imported(LabFigures& t, const std::string& header, const std::vector<std::string>& cells)
{
    std::string sid = "%%Identifier,SID\n%%DataSize," + std::to_string(cells.size()) +
                      ",2\n%%FieldName,1,Time\n%%FieldName,2,Reading\n" + header;
    for (size_t i = 0; i < cells.size(); ++i)
        sid += std::to_string(i) + "," + cells[i] + "\n";
    EXPECT_TRUE(qvtest::ReadDocBytes(t.Doc(), sid));
    Figures out;
    for (int k = 0; k < t.Data().m_fields.GetCount(); ++k) {
        const CdocField& f = *t.Data().m_fields.GetAt(k);
        if (f.m_name == "Reading")
            for (size_t i = 0; i < cells.size(); ++i)
                out.push_back({f.GetDisplayText(-1, f.m_samples[i]), cells[i]});
    }
    return out.empty() ? Figures{{"(none)", "Reading"}} : out;
}

// A current in A at the given places against times step apart: the best
// line's label against the exact line, and the gradient tool's read-out at
// a middle record against the exact gradient, at the places given.
Figures LineOfACurrent(LabFigures& t, int n, Real step, int timePlaces, int places, double first, double perRecord,
                       int mPlaces, int cPlaces, int gPlaces)
{
    CdocField& time = t.Times(n, 0.0, double(step), timePlaces);
    CdocField& a =
        t.Readings(Decimals(n, places, [=](int i) { return first + perRecord * i; }), places, "Current", "A");
    t.Stop(&time, &a);
    t.Data().UpdateFits();
    Real m = 0, c = 0;
    Line([step](int i) { return step * i; }, a, n, m, c);
    return Figures{{a.m_fitLabel, LineLabel(m, c, mPlaces, cPlaces)},
                   Stored(t.Tool(TOOL_GRADIENT, time, a, n / 2, n / 2), Gradient(a, step, n / 2, n), gPlaces)};
}

struct LabCase
{
    const char* what;
    Figures (*run)(LabFigures&);
};

const LabCase kCases[] = {
    // A conversion's places hold the digits its offset gives, and its
    // reverse gives back each reading, in the table and the file.
    {"CelsiusToKelvinAndBack",
     [](LabFigures& t) { return ConvertAndBack(t, 1.0, 273.15, 1, Real(273.15L), 2, 1.0, -273.15); }},
    {"CelsiusToFahrenheitAndBack",
     [](LabFigures& t) { return ConvertAndBack(t, 1.8, 32.0, Real(1.8L), 32, 2, 5.0 / 9, -160.0 / 9); }},
    // Readings at 1 place that are all whole come back at 1 place.
    {"WholeCelsiusToKelvinAndBack",
     [](LabFigures& t) {
         return ConvertAndBack(t, 1.0, 273.15, 1, Real(273.15L), 2, 1.0, -273.15,
                               Decimals(41, 0, [](int i) { return 20 + i % 7 - (i > 20 ? 30 : 0); }));
     }},
    {"TareAndBack", [](LabFigures& t) { return ConvertAndBack(t, 1.0, -0.35, 1, Real(-0.35L), 2, 1.0, 0.35); }},
    {"CustomScaleAndBack",
     [](LabFigures& t) { return ConvertAndBack(t, 2.5, -1.25, Real(2.5L), Real(-1.25L), 2, 0.4, 0.5); }},
    // Zero, and a mean that rounds to it, show without a sign.
    {"ZeroWithoutASign",
     [](LabFigures& t) {
         const int n = 30;
         std::vector<double> levels;
         for (int i = 0; i < n; ++i)
             levels.push_back(i == n - 1 ? -0.01 : i % 3 == 0 ? 0.05 : i % 3 == 1 ? -0.05 : 0.0);
         CdocField& y = t.Readings(levels, 2, "Level", "m");
         t.Stop(nullptr, &y);
         Figures out{{t.Info("Level", "Mean"), "0.000"}};
         // Inverted, a zero is a negative zero.
         EXPECT_TRUE(t.Data().InvertField(LabFigures::KeyOf(y)));
         out.push_back({y.GetDisplayText(-1, y.m_samples[2]), "0.00"});
         out.push_back({FirstCells(qvtest::WriteDocBytes(t.Doc()), n)[2], "0.00"});
         return out;
     }},
    // Small results show two figures, as a gradient does.
    {"SlopeOfATrolleyInMetresPerMillisecond",
     [](LabFigures& t) {
         const int n = 2001;
         CdocField& time = t.Times(n, 0.0, 0.001, 3);
         EXPECT_TRUE(t.Data().ConvertField(LabFigures::KeyOf(time), "Time", "ms", 1000.0f, 0.0f));
         CdocField& d = t.Readings(
             Decimals(n, 3, [](int i) { return 0.12 + 0.000283 * i + 0.002 * std::sin(0.7 * i); }), 3, "Distance",
             "m");
         t.Stop(&time, &d);
         t.Data().UpdateFits();
         Real m = 0, c = 0;
         Line([](int i) { return Real(i); }, d, n, m, c);
         return Figures{{d.m_fitLabel, LineLabel(m, c, 5, 4)}};
     }},
    {"LineOfACurrentInAmps",
     [](LabFigures& t) { return LineOfACurrent(t, 101, Real(0.1L), 1, 6, 0.000003, 0.0000012, 6, 7, 6); }},
    // 1.8e-9 A/s: readings 500 s apart at seven places, in the label and
    // the gradient tool.
    {"LineOfATinyCurrentAgainstSeconds",
     [](LabFigures& t) { return LineOfACurrent(t, 21, 500, 0, 7, 0.000001, 0.0000009, 10, 7, 10); }},
    {"IntegrateASoundTrace",
     [](LabFigures& t) {
         const int n = 2001;
         CdocField& time = t.Times(n, 0.0, 0.0001, 4);
         const double pi = std::acos(-1.0);
         CdocField& v = t.Readings(Decimals(n, 3, [pi](int i) { return 0.5 * std::sin(2 * pi * 440 * i * 0.0001); }),
                                   3, "Sound", "V");
         t.Stop(&time, &v);
         const CdocField& area = t.Made(v, FUNCTION_AREA);
         Figures out = t.Rows(area, [&](int i) { return Area(v, Real(0.0001L), 0, i); }, 5);
         out.push_back(Unrounded(t.Tool(TOOL_AREA, time, v, 0, 6), Area(v, Real(0.0001L), 0, 6), 5));
         return out;
     }},
    {"ImportOfMicroamps",
     [](LabFigures& t) {
         const int n = 41;
         std::string sid = "%%Identifier,SID\n%%DataSize,41,2\n%%FieldName,1,Time\n%%FieldName,2,Current\n";
         std::vector<double> amps;
         for (int i = 0; i < n; ++i) {
             amps.push_back((100 + 3 * i) / 1e7);
             sid += std::string(wxString::Format("%.1f,%.7f\n", i / 10.0, amps.back()).mb_str());
         }
         EXPECT_TRUE(qvtest::ReadDocBytes(t.Doc(), sid));
         const CdocField* current = nullptr;
         for (int k = 0; k < t.Data().m_fields.GetCount(); ++k)
             if (t.Data().m_fields.GetAt(k)->m_name == "Current")
                 current = t.Data().m_fields.GetAt(k);
         if (!current)
             return Figures{{"(none)", "Current"}};
         Figures out = t.Rows(*current, [&](int i) { return Real(amps[size_t(i)]); }, 7);
         Real mean = 0, squares = 0;
         for (double a : amps)
             mean += Real(a) / n;
         for (double a : amps)
             squares += (Real(a) - mean) * (Real(a) - mean);
         out.push_back(Unrounded(t.Info("Current", "Standard deviation"), std::sqrt(squares / n), 8));
         // Saved and opened again, the readings keep their places.
         CdocDoc opened;
         EXPECT_TRUE(qvtest::ReadDocBytes(opened, qvtest::WriteDocBytes(t.Doc())));
         for (int k = 0; k < opened.m_data.m_fields.GetCount(); ++k)
             if (opened.m_data.m_fields.GetAt(k)->m_name == "Current") {
                 const Figures again = t.Rows(*opened.m_data.m_fields.GetAt(k), [&](int i) { return Real(amps[size_t(i)]); }, 7);
                 out.insert(out.end(), again.begin(), again.end());
             }
         return out;
     }},
    // An import shows the places its cells were written with, up to seven,
    // whatever a range line at fewer says that would show them as one.
    {"ImportOfCellsAtSevenPlaces",
     [](LabFigures& t) { return Imported(t, "", {"0.0000123", "0.0000124", "0.0000125"}); }},
    {"ImportUnderARangeAtFivePlaces",
     [](LabFigures& t) {
         return Imported(t, "%%MaxMin,2,0.00002,0.00001\n", {"0.0000123", "0.0000124", "0.0000125"});
     }},
    {"ImportOfATeachersOnePlaceColumn",
     [](LabFigures& t) { return Imported(t, "%%MaxMin,2,40.0,0.0\n", {"20.5", "21.0", "19.5", "-0.5"}); }},
    {"LineAndDeviationAgainstTimesFrom3000s",
     [](LabFigures& t) {
         // Times read from a file without its interval: they were written
         // 0.3 s apart, which their floats near 3000 s no longer are.
         CdocField& time = t.Times(9, 3000.1, 0.3, 3);
         t.Data().m_interval = 0;
         CdocField& y = t.Readings({1115.232, 1115.466, 1115.507, 1115.712, 1115.831, 1115.718, 1115.808, 1116.249,
                                    1116.129},
                                   3, "Level", "mm");
         t.Stop(&time, &y);
         t.Doc().m_graph.ToggleBest(); // Graph > Best Line Fit
         Real m, c;
         Line([&](int i) { return S(time, 0) + Real(0.3L) * i; }, y, 9, m, c);
         Figures out{{y.m_fitLabel, LineLabel(m, c)}};
         CdocField& fit = t.Made(y, FUNCTION_FIT);
         for (const Figure& f : t.Rows(fit, [&](int i) { return m * S(time, i) + c; }, 3))
             out.push_back(f);
         // The made channel's own line is the line it was made from, also
         // when Best Line Fit is turned off and on, which fits every line
         // again; its floats near 1116 lie 2^-13 apart, which holds the slope
         // to 3 places and the intercept, 3000 s away, to none.
         out.push_back({fit.m_fitLabel, LineLabel(m, c, 3, 0)});
         t.Doc().m_graph.ToggleBest();
         t.Doc().m_graph.ToggleBest();
         out.push_back({fit.m_fitLabel, LineLabel(m, c, 3, 0)});
         out.push_back({y.m_fitLabel, LineLabel(m, c)});
         out.push_back(Unrounded(t.Info("Level", "Standard deviation"), Deviation(y, 9), 4));
         out.push_back(Unrounded(t.Info("Time", "Mean"), Mean(time, 9), 4));
         return out;
     }},
    {"DeviationOf200AirPressures",
     [](LabFigures& t) {
         CdocField& p = t.Readings(Pressure(200), 3, "Pressure", "kPa");
         t.Stop(nullptr, &p);
         return Figures{Unrounded(t.Info("Pressure", "Standard deviation"), Deviation(p, 200), 4),
                        Unrounded(t.Info("Pressure", "Mean"), Mean(p, 200), 4)};
     }},
    {"LineThroughThreeTypedMasses",
     [](LabFigures& t) {
         CdocField& time = t.Readings({10.0, 10.2, 10.6}, 1, "Time", "s", CONTENT_ELAPSED_TIME);
         CdocField& y = t.Readings({12.5, 13.25, -4}, 2, "Mass", "g");
         t.Stop(&time, &y);
         t.Doc().m_graph.ToggleBest();
         Real m, c;
         Line([&](int i) { return S(time, i); }, y, 3, m, c);
         return Figures{{y.m_fitLabel, LineLabel(m, c)}};
     }},
    {"LineAgainstMillisecondsFrom3000s",
     [](LabFigures& t) {
         // Two readings 1 ms apart at 3000 s: the intercept lies 600000
         // below them, and the times' sums near 3000 s would hold too few
         // digits for its four places.
         CdocField& time = t.Times(2, 3000.0, 0.001, 3);
         CdocField& y = t.Readings({1.00, 1.20}, 2, "Voltage", "V");
         t.Stop(&time, &y);
         t.Doc().m_graph.ToggleBest();
         Real m, c;
         Line([&](int i) { return S(time, 0) + Real(0.001L) * i; }, y, 2, m, c);
         return Figures{{y.m_fitLabel, LineLabel(m, c)}};
     }},
    {"LineOfASquareNear999500",
     [](LabFigures& t) {
         const int n = 101;
         CdocField& time = t.Times(n, 0.0, 1.0, 0);
         CdocField& g = t.Readings(
             Decimals(n, 2, [](int i) { return 999.68 + 0.25 * std::sin(0.7 * i) + 0.002 * i; }), 2, "Mass", "g");
         CdocField& square = t.Formula("A*A", {&g}, 1, "Square");
         t.Stop(&time, &square);
         t.Doc().m_graph.ToggleBest();
         // The line through the exact squares of the masses.
         Real mx = 0, my = 0;
         for (int i = 0; i < n; ++i) {
             mx += S(time, i) / n;
             my += S(g, i) * S(g, i) / n;
         }
         Real sxy = 0, sxx = 0;
         for (int i = 0; i < n; ++i) {
             sxy += (S(time, i) - mx) * (S(g, i) * S(g, i) - my);
             sxx += (S(time, i) - mx) * (S(time, i) - mx);
         }
         const Real m = sxy / sxx;
         const Real c = my - m * mx;
         // Floats near 999500 lie 2^-4 apart: over 0 to 100 s the slope
         // holds 2 places, the intercept none.
         return Figures{{square.m_fitLabel, LineLabel(m, c, 2, 0)}};
     }},
    {"LineOfAMadeLineSavedAndOpened",
     [](LabFigures& t) {
         CdocField& time = t.Times(9, 3000.1, 0.3, 3);
         t.Data().m_interval = 0;
         CdocField& y = t.Readings({1115.232, 1115.466, 1115.507, 1115.712, 1115.831, 1115.718, 1115.808, 1116.249,
                                    1116.129},
                                   3, "Level", "mm");
         t.Stop(&time, &y);
         t.Doc().m_graph.ToggleBest();
         Real m, c;
         Line([&](int i) { return S(time, 0) + Real(0.3L) * i; }, y, 9, m, c);
         CdocField& fit = t.Made(y, FUNCTION_FIT);
         // The made channel's values lie on the line: fitted again, before a
         // save and after it, they give the line at the places their floats
         // near 1116 hold, 3 for the slope and none for the intercept.
         Figures out{{fit.m_fitLabel, LineLabel(m, c, 3, 0)}};
         CdocDoc opened;
         EXPECT_TRUE(qvtest::ReadDocBytes(opened, qvtest::WriteDocBytes(t.Doc())));
         const CdocField* reopened = nullptr;
         for (int i = 0; i < opened.m_data.m_fields.GetCount(); ++i)
             if (opened.m_data.m_fields.GetAt(i)->m_name == fit.m_name)
                 reopened = opened.m_data.m_fields.GetAt(i);
         EXPECT_NE(reopened, nullptr);
         if (!reopened)
             return out;
         opened.m_graph.ToggleBest();
         opened.m_graph.ToggleBest();
         out.push_back({reopened->m_fitLabel, LineLabel(m, c, 3, 0)});
         return out;
     }},
    {"IntegrateALongRun",
     [](LabFigures& t) {
         const int n = DOC_MAX_SAMPLES;
         CdocField& time = t.Times(n, 0.0, 0.1, 1);
         CdocField& p = t.Readings(Pressure(n), 3, "Pressure", "kPa");
         CdocField& g = t.Readings(Mass(n), 2, "Mass", "g");
         t.Stop(&time, &p);
         const CdocField& pa = t.Made(p, FUNCTION_AREA);
         const CdocField& ga = t.Made(g, FUNCTION_AREA);
         // Near 200000 a float holds one decimal, near 2000000 none; the
         // tool shows its double (to 19998: to 20000 lies halfway at 3 places).
         return Figures{
             Stored(pa.GetDisplayText(-1, pa.m_samples[n - 1]), Area(p, 0.1L, 0, n - 1), 1),
             Stored(ga.GetDisplayText(-1, ga.m_samples[n - 1]), Area(g, 0.1L, 0, n - 1), 0),
             Unrounded(t.Tool(TOOL_AREA, time, p, 10000, 19998), Area(p, 0.1L, 10000, 19998), 3),
         };
     }},
    {"TheAreaToolOverAPressureRun",
     [](LabFigures& t) {
         const int n = 601;
         CdocField& time = t.Times(n, 0.0, 1.0, 0);
         CdocField& p = t.Readings(Pressure(n), 3, "Pressure", "kPa");
         t.Stop(&time, &p);
         return Figures{Unrounded(t.Tool(TOOL_AREA, time, p, 0, n - 1), Area(p, 1, 0, n - 1), 3)};
     }},
    {"AForceThroughZeroIntegratesToZero",
     [](LabFigures& t) {
         const int n = 4;
         CdocField& time = t.Times(n, 0.0, 0.1, 1);
         CdocField& f = t.Readings({0.6, 1.2, -1.6, 0.2}, 1, "Force", "N");
         t.Stop(&time, &f);
         const CdocField& area = t.Made(f, FUNCTION_AREA);
         // The saved file's last row: time, force, area.
         const std::string bytes = qvtest::WriteDocBytes(t.Doc());
         const size_t end = bytes.rfind("\r\n", bytes.size() - 3);
         const std::string row = bytes.substr(end + 2, bytes.size() - end - 4);
         return Figures{{wxString::Format("%g", area.m_samples[n - 1]), "0"},
                        {row.substr(row.rfind(',') + 1), AtPlaces(0, area.m_places)},
                        {t.Tool(TOOL_AREA, time, f, 0, n - 1), AtPlaces(0, 1)}};
     }},
    {"IntegrateTenSecondsWithEmptyCells",
     [](LabFigures& t) {
         const int n = 101;
         CdocField& time = t.Times(n, 0.0, 0.1, 1);
         std::vector<double> values = Pressure(n);
         for (int i : {30, 31, 64, 85})
             values[size_t(i)] = NAN;
         CdocField& p = t.Readings(values, 3, "Pressure", "kPa");
         t.Stop(&time, &p);
         const CdocField& area = t.Made(p, FUNCTION_AREA);
         Figures out;
         for (int i = 1; i < n; ++i)
             out.push_back(Stored(area.GetDisplayText(-1, area.m_samples[i]),
                                  Has(p, i) ? Area(p, 0.1L, 0, i) : Real(DOC_NO_VALUE), 3));
         // The tool across the gaps, to 10 s.
         out.push_back(Unrounded(t.Tool(TOOL_AREA, time, p, 0, 100), Area(p, 0.1L, 0, 100), 3));
         return out;
     }},
    {"IntegrateFrom3000sWithEmptyCells",
     [](LabFigures& t) {
         const int n = 101;
         CdocField& time = t.Times(n, 3000.0, 0.01, 2);
         t.Data().m_interval = 0; // read without it
         std::vector<double> values = Pressure(n);
         for (int i : {23, 47, 48, 72})
             values[size_t(i)] = NAN;
         CdocField& p = t.Readings(values, 3, "Pressure", "kPa");
         t.Stop(&time, &p);
         const CdocField& area = t.Made(p, FUNCTION_AREA);
         Figures out;
         for (int i = 1; i < n; ++i)
             out.push_back(Stored(area.GetDisplayText(-1, area.m_samples[i]),
                                  Has(p, i) ? Area(p, 0.01L, 0, i) : Real(DOC_NO_VALUE), 3));
         out.push_back(Unrounded(t.Tool(TOOL_AREA, time, p, 10, 90), Area(p, 0.01L, 10, 90), 3));
         return out;
     }},
    {"IntegrateLightPastTwoToThe24",
     [](LabFigures& t) {
         const int n = 5001;
         CdocField& time = t.Times(n, 0.0, 1.0, 0);
         time.m_unit = "ms";
         CdocField& light =
             t.Readings(Decimals(n, 0, [](int i) { return 4862 + 40 * std::sin(0.013 * i); }), 0, "Light", "lx");
         t.Stop(&time, &light);
         CdocField& area = t.Made(light, FUNCTION_AREA);
         area.m_name = "Area";
         // From 2^24 on floats lie 2 apart: they hold the tens, not the units.
         auto places = [](Real v) { return std::fabs(v) < 16777216 ? 0 : -1; };
         Figures out;
         Real sum = 0, exact = 0;
         for (int i = 0; i < n; ++i) {
             exact += i > 0 ? Area(light, 1, i - 1, i) : 0;
             sum += exact;
             out.push_back(Stored(area.GetDisplayText(-1, area.m_samples[i]), exact, places(exact)));
         }
         const Real last = Area(light, 1, 0, n - 1);
         out.push_back(Stored(t.Info("Area", "Maximum"), last, -1));
         out.push_back(Stored(t.Info("Area", "Minimum"), 0, 0));
         out.push_back(Unrounded(t.Info("Area", "Mean"), sum / n, -1));
         out.push_back(Unrounded(t.Tool(TOOL_AREA, time, light, 0, n - 1), last, 0));
         out.push_back(Stored(t.Tool(TOOL_READING, time, area, n - 1, n - 1), last, -1));
         return out;
     }},
    {"DifferentiateFrom3000s",
     [](LabFigures& t) {
         const int n = 1001;
         CdocField& time = t.Times(n, 3000.0, 0.01, 2);
         CdocField& d = t.Readings(Decimals(n, 3, [](int i) { return 0.002 * i; }), 3, "Distance", "m");
         CdocField& f = t.Readings(Decimals(n, 2, [](int i) { return 5 + 0.4 * i; }), 2, "Force", "N");
         CdocField& p = t.Readings(Decimals(n, 3, [](int i) { return 101.3 + 0.072 * i; }), 3, "Pressure", "kPa");
         t.Stop(&time, &p);
         Figures out;
         for (const CdocField* y : {&d, &f, &p}) {
             const CdocField& g = t.Made(*y, FUNCTION_GRADIENT);
             for (const Figure& r : t.Rows(g, [&](int i) { return Gradient(*y, 0.01L, i, n); }, y->m_places))
                 out.push_back(r);
         }
         out.push_back(Stored(t.Tool(TOOL_GRADIENT, time, p, 500, 500), Gradient(p, 0.01L, 500, n), 3));
         return out;
     }},
    {"DifferentiateARunShownInMinutes",
     [](LabFigures& t) {
         const int n = 6001;
         t.Data().m_interval = 0.1;
         t.Data().m_maxRecords = n;
         t.Data().AddTimeField(true, false); // the run's own time, in minutes
         t.Data().m_records = n;
         CdocFieldKey key;
         t.Fields().FindContent(key, 0, CONTENT_ELAPSED_TIME);
         std::vector<double> rising;
         for (int i = 0; i < n; ++i)
             rising.push_back(float(101.3 + 0.0123 * i)); // 7.38 kPa/min, as a logger converts it
         CdocField& p = t.Readings(rising, 3, "Pressure", "kPa");
         t.Stop(key.m_field, &p);
         const CdocField& g = t.Made(p, FUNCTION_GRADIENT);
         return t.Rows(g, [&](int i) { return Gradient(p, 0.1L / 60, i, n); }, 3);
     }},
    {"DifferentiateARunConvertedToMinutes",
     [](LabFigures& t) {
         const int n = 6001;
         CdocField& time = t.Times(n, 0.0, 0.1, 1);
         std::vector<double> rising;
         for (int i = 0; i < n; ++i)
             rising.push_back(float(101.3 + 0.0123 * i)); // 7.38 kPa/min, as a logger converts it
         CdocField& p = t.Readings(rising, 3, "Pressure", "kPa");
         t.Stop(&time, &p);
         // Unit Conversions' factor from seconds to minutes, as its dialog gives it.
         EXPECT_TRUE(t.Data().ConvertField(LabFigures::KeyOf(time), "Time", "min", 1.0 / 60, 0.0));
         const CdocField& g = t.Made(p, FUNCTION_GRADIENT);
         Figures out = t.Rows(g, [&](int i) { return Gradient(p, 0.1L / 60, i, n); }, 3);
         out.push_back(Stored(t.Tool(TOOL_GRADIENT, time, p, 3000, 3000), Gradient(p, 0.1L / 60, 3000, n), 3));
         // Each time is the reading's exact time in minutes, rounded once.
         for (const Figure& f : t.Rows(time, [](int i) { return Real(i) / 600; }, 3))
             out.push_back(f);
         return out;
     }},
    {"DifferentiateAgainstMilliseconds",
     [](LabFigures& t) {
         const int n = 2001;
         CdocField& time = t.Times(n, 0.0, 0.001, 3);
         CdocField& light = t.Readings(
             Decimals(n, 0, [](int i) { return 500 + 0.3 * i + 2 * std::sin(0.05 * i); }), 0, "Light", "lx");
         t.Stop(&time, &light);
         EXPECT_TRUE(t.Data().ConvertField(LabFigures::KeyOf(time), "Time", "ms", 1000.0f, 0.0f));
         const CdocField& g = t.Made(light, FUNCTION_GRADIENT);
         // Readings a whole lux apart over 2 ms: the gradient moves in steps
         // of 0.5 lx/ms, which show at 1 place.
         Figures out = t.Rows(g, [&](int i) { return Gradient(light, 1, i, n); }, 1);
         out.push_back(Stored(t.Tool(TOOL_GRADIENT, time, light, 1000, 1000), Gradient(light, 1, 1000, n), 1));
         return out;
     }},
    {"SmoothTwentyThousandPressures",
     [](LabFigures& t) {
         const int n = DOC_MAX_SAMPLES;
         CdocField& p = t.Readings(Pressure(n), 3, "Pressure", "kPa");
         t.Stop(nullptr, &p);
         t.Data().SetFieldSmoothing(LabFigures::KeyOf(p), 10);
         return t.Rows(p, [&](int i) { return Window(p, 10, i, n); }, 3);
     }},
    {"SmoothAMass",
     [](LabFigures& t) {
         const int n = DOC_MAX_SAMPLES;
         CdocField& g = t.Readings(Mass(n), 2, "Mass", "g");
         t.Stop(nullptr, &g);
         t.Data().SetFieldSmoothing(LabFigures::KeyOf(g), 2);
         return t.Rows(g, [&](int i) { return Window(g, 2, i, n); }, 2);
     }},
    {"SquareOfAMassAndProductWithATemperature",
     [](LabFigures& t) {
         const int n = 101;
         t.Times(n, 0.0, 1.0, 0);
         // 999.97 g squared is 999940.0009.
         CdocField& g = t.Readings(Decimals(n, 2, [](int i) { return i == 0 ? 999.97 : 999.5 + 0.0097 * i; }), 2,
                                   "Mass", "g");
         CdocField& k = t.Readings(Decimals(n, 2, [](int i) { return 293.15 + 0.013 * i; }), 2, "Temperature", "K");
         t.Stop(nullptr, &g);
         CdocFieldKey key;
         EXPECT_TRUE(t.Data().AddFormulaField(&key));
         CdocField& square = *t.Resolve(key);
         square.m_places = 1;
         CdocCalc* calc = t.Doc().m_calcs.FindByChannel(&square);
         EXPECT_EQ(qvtest::PressKeys(*calc, "A*A", {&g}), 3u);
         EXPECT_TRUE(calc->Parse());
         t.Doc().m_calcs.RecalculateAll();
         const CdocField& product = t.Made(k, FUNCTION_PRODUCT, &g);
         // Near 1000000 and 300000 a float holds one decimal, not two.
         Figures out = t.Rows(square, [&](int i) { return S(g, i) * S(g, i); }, 1);
         for (const Figure& f : t.Rows(product, [&](int i) { return S(k, i) * S(g, i); }, 1))
             out.push_back(f);
         return out;
     }},
    {"InformationOfAProductNear293000",
     [](LabFigures& t) {
         const int n = 101;
         t.Times(n, 0.0, 1.0, 0);
         CdocField& k = t.Readings(Decimals(n, 2, [](int i) { return 293.15 + 0.2 * std::sin(0.29 * i); }), 2,
                                   "Temperature", "K");
         CdocField& g = t.Readings(Mass(n), 2, "Mass", "g");
         t.Stop(nullptr, &g);
         CdocField& product = t.Made(k, FUNCTION_PRODUCT, &g);
         product.m_name = "Product";
         Real sum = 0;
         for (int i = 0; i < n; ++i)
             sum += S(k, i) * S(g, i);
         const Real mean = sum / n;
         Real squares = 0;
         for (int i = 0; i < n; ++i)
             squares += (S(k, i) * S(g, i) - mean) * (S(k, i) * S(g, i) - mean);
         // Near 300000 a float holds one decimal: the mean and the deviation
         // show no more than that.
         return Figures{Unrounded(t.Info("Product", "Mean"), mean, 1),
                        Unrounded(t.Info("Product", "Standard deviation"), std::sqrt(squares / n), 1)};
     }},
    {"InformationOfAFormulaNear293140",
     [](LabFigures& t) {
         const int n = 101;
         t.Times(n, 0.0, 1.0, 0);
         CdocField& k = t.Readings(Decimals(n, 2, [](int i) { return 293.15 + 0.2 * std::sin(0.29 * i); }), 2,
                                   "Temperature", "K");
         CdocField& g = t.Readings(Mass(n), 2, "Mass", "g");
         t.Stop(nullptr, &g);
         t.Formula("A*B", {&k, &g}, 1, "Product");
         Real sum = 0;
         for (int i = 0; i < n; ++i)
             sum += S(k, i) * S(g, i);
         const Real mean = sum / n;
         Real squares = 0;
         for (int i = 0; i < n; ++i)
             squares += (S(k, i) * S(g, i) - mean) * (S(k, i) * S(g, i) - mean);
         // Floats near 293140 lie 2^-5 apart: they hold the channel's one
         // place, and no place further.
         return Figures{Unrounded(t.Info("Product", "Mean"), mean, 1),
                        Unrounded(t.Info("Product", "Standard deviation"), std::sqrt(squares / n), 1)};
     }},
    {"PascalsAboveTheAtmosphereByFormula",
     [](LabFigures& t) {
         const int n = 201;
         t.Times(n, 0.0, 1.0, 0);
         CdocField& p = t.Readings(Pressure(n), 3, "Pressure", "kPa");
         t.Stop(nullptr, &p);
         CdocFieldKey key;
         EXPECT_TRUE(t.Data().AddFormulaField(&key));
         CdocField& above = *t.Resolve(key);
         above.m_places = 2;
         CdocCalc* calc = t.Doc().m_calcs.FindByChannel(&above);
         // The typed 101.3 is taken as typed, not as the float nearest it.
         EXPECT_EQ(qvtest::PressKeys(*calc, "(A-101.3)*1000", {&p}), 14u);
         EXPECT_TRUE(calc->Parse());
         t.Doc().m_calcs.RecalculateAll();
         return t.Rows(above, [&](int i) { return (S(p, i) - Real(101.3L)) * 1000; }, 2);
     }},
};

class LabCases : public LabFigures, public testing::WithParamInterface<LabCase>
{
};

TEST_P(LabCases, ShowTheExactValue)
{
    const Figures figures = GetParam().run(*this);
    ASSERT_FALSE(figures.empty());
    int wrong = 0;
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i].shown == figures[i].exact)
            continue;
        if (++wrong <= 5)
            ADD_FAILURE() << "figure " << i << ": shows " << figures[i].shown << " where exact is " << figures[i].exact;
    }
    EXPECT_EQ(wrong, 0) << "of " << figures.size() << " figures";
}

INSTANTIATE_TEST_SUITE_P(Lab, LabCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LabCase>& info) { return std::string(info.param.what); });

} // namespace
