// School-lab data through the commands that compute from it: the Information
// box, Best Line Fit and the "Best straight line fit to" channel, Integrate,
// Differentiate, the graph's area and gradient tools, Smooth, formulas and
// Product. Each figure is compared, as the program shows it, with the same
// computation done exactly here on the stored readings (long double, two
// passes where a mean is taken), rounded once into a float where the program
// stores the result.
#include "core/data/calcTestSupport.h"
#include "core/data/opsTestSupport.h"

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

// The exact value at the places it must show, rounded once into a float
// first where the program keeps it in one; no value shows empty.
Figure Stored(const wxString& shown, Real exact, int places)
{
    if (exact == Real(DOC_NO_VALUE))
        return {shown, wxString()};
    return {shown, wxString::Format("%.*f", places, double(float(exact)))};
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

// Exact computations on the stored samples.
Real S(const CdocField& f, int i)
{
    return Real(f.m_samples[i]);
}
struct LabCase
{
    const char* what;
    Figures (*run)(LabFigures&);
};

const LabCase kCases[] = {
    {"SquareOfAMassAndProductWithATemperature",
     [](LabFigures& t) {
         const int n = 101;
         t.Times(n, 0.0, 1.0, 0);
         CdocField& g = t.Readings(Decimals(n, 2, [](int i) { return 999.5 + 0.0097 * i; }), 2, "Mass", "g");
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
         // Near 1000000 and 300000 a float holds no decimal.
         Figures out = t.Rows(square, [&](int i) { return S(g, i) * S(g, i); }, 0);
         for (const Figure& f : t.Rows(product, [&](int i) { return S(k, i) * S(g, i); }, 0))
             out.push_back(f);
         return out;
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
