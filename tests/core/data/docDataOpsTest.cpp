// Operations on whole channels: duplicate, function channels, invert, tare,
// conversion, smoothing and the refresh that follows them.
#include "core/data/calcTestSupport.h"
#include "core/data/opsTestSupport.h"
#include "common/gumStringIds.h"
#include "support/testBoxes.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using qvtest::FloatClose;
using qvtest::OpsTest;
using qvtest::PressKeys;

namespace {

// Copies the first n samples so that a whole column can be compared with a literal in one check.
// The comparison is exact, and DOC_NO_VALUE equals itself, so a gap can be written into the
// expected values. n must not exceed the length of m_samples.
std::vector<float> Head(const CdocField& f, int n)
{
    return std::vector<float>(f.m_samples, f.m_samples + n);
}

// Fixture for operations on the document's channels. MakeChannels fills m_t, m_a, m_b and m_c,
// which are null until then and point at the document's own channels, so after RemoveAllFields it
// has to run again before they are used.
class DataOps : public OpsTest
{
protected:
    // An annotation at a point in the units of two channels.
    void Annotate(CdocField& x, CdocField& y, const wxString& text)
    {
        const int slot = m_doc.m_annotations.Add();
        ASSERT_GE(slot, 0);
        CdocAnnotation& annotation = m_doc.m_annotations.m_slots[size_t(slot)];
        annotation.m_text = text;
        annotation.m_fieldX = KeyOf(x);
        annotation.m_fieldY = KeyOf(y);
    }

    // Shown channels of one unit share one displayed scale, and it holds
    // the channel's data.
    void ExpectSharedScale(const CdocField& n)
    {
        for (int i = 0; i < Fields().GetCount(); ++i) {
            const CdocField& f = At(i);
            const bool time = f.m_content == CONTENT_READING || f.m_content == CONTENT_ELAPSED_TIME;
            // Hidden channels and the two time-like contents are passed over, so a channel in "m"
            // is compared only with shown measured channels in "m".
            if (f.m_show && !time && f.m_unit == n.m_unit) {
                EXPECT_EQ(f.m_now, n.m_now) << f.m_name.utf8_string() << " beside " << n.m_unit.utf8_string();
            }
        }
        EXPECT_TRUE(n.m_now.Contains(n.m_dataRange.m_min) && n.m_now.Contains(n.m_dataRange.m_max));
    }

    // T (s), then A "Distance" (m), B "Force" (N) and C "Height" (m).
    void MakeChannels()
    {
        m_t = &AddTime({0, 1, 2, 3});
        m_a = &AddManual({0, 2, 4, 6}, "Distance", "m");
        // The NAN is a row without a reading. The difference and product cases expect DOC_NO_VALUE
        // in this fourth row instead of a number.
        m_b = &AddManual({1, 1, 2, NAN}, "Force", "N");
        m_c = &AddManual({1, 1, 1, 1}, "Height", "m");
    }

    // A formula channel whose formula reads the channels given, in the keys' letters.
    CdocField& AddFormulaOf(const std::string& keys, const std::vector<CdocField*>& channels)
    {
        // Adds an empty formula channel, types the keys into its calculation, then parses and
        // recalculates, so that the returned channel already holds results. The count from
        // PressKeys has to match the number of keys, so a shortfall shows up here and not as wrong
        // values later.
        CdocFieldKey key;
        EXPECT_TRUE(Data().AddFormulaField(&key));
        CdocField& field = *Fields().Find(key);
        CdocCalc* calc = m_doc.m_calcs.FindByChannel(&field);
        EXPECT_EQ(PressKeys(*calc, keys, channels), keys.size());
        EXPECT_TRUE(calc->Parse());
        m_doc.m_calcs.RecalculateAll();
        return field;
    }

    CdocField* m_t = nullptr;
    CdocField* m_a = nullptr;
    CdocField* m_b = nullptr;
    CdocField* m_c = nullptr;
};

TEST_F(DataOps, FunctionChannels)
{
    const float no = DOC_NO_VALUE;
    struct Case
    {
        int mode;
        char b; // 'B', 'C' or none
        const char* unit;
        wxString descript;
        std::vector<float> samples;
    };
    // Worked from A = 0, 2, 4, 6 at one-second steps: the gradient is 2 in each row, and the area
    // adds trapezoids of 1, 3 and 5 to give 0, 1, 4, 9. A difference of equal units keeps the
    // unit, m, while unequal ones are joined as m-N. A row where B has no value has none in the
    // result either.
    const Case cases[] = {
        {FUNCTION_DUPLICATE, 0, "m", "distance moved", {0, 2, 4, 6}},
        {FUNCTION_FIT,
         0,
         "m",
         "Best straight line fit to \"A\" with respect to \"T\" : y = 2.0000 x + 0.0000",
         {0, 2, 4, 6}},
        {FUNCTION_GRADIENT, 0, "m/s", gumGetString(STR_GRADIENT), {2, 2, 2, 2}},
        {FUNCTION_AREA, 0, "m.s", gumGetString(STR_AREA_UNDER_GRAPH), {0, 1, 4, 9}},
        {FUNCTION_DIFFERENCE, 'C', "m", "Difference between \"A\" and \"C\"", {-1, 1, 3, 5}},
        {FUNCTION_DIFFERENCE, 'B', "m-N", "Difference between \"A\" and \"B\"", {-1, 1, 2, no}},
        {FUNCTION_PRODUCT, 'B', "m.N", "Product of \"A\" and \"B\"", {0, 2, 8, no}},
    };
    for (const Case& c : cases) {
        // Each case starts again from the same four channels, so the count below is 5 every time
        // and no earlier result can join the shared scale.
        Data().RemoveAllFields();
        MakeChannels();
        m_a->m_descript = "distance moved";
        m_owner.m_hints.clear();
        qvtest::CtestBoxes boxes;
        const CdocField* b = c.b == 'B' ? m_b : c.b == 'C' ? m_c : nullptr;
        CdocFieldKey out;
        ASSERT_TRUE(Data().CreateFunctionField(KeyOf(*m_a), b ? KeyOf(*b) : CdocFieldKey(), c.mode, &out)) << c.mode;
        const CdocField* n = Resolve(out);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(Fields().GetCount(), 5);
        EXPECT_EQ(n->m_name, "'Distance") << c.mode;
        EXPECT_EQ(n->m_unit, c.unit) << c.mode;
        EXPECT_EQ(n->m_descript, c.descript) << c.mode;
        EXPECT_EQ(Head(*n, 4), c.samples) << c.mode;
        EXPECT_EQ(Head(*n, 4), std::vector<float>(n->m_unsmoothed, n->m_unsmoothed + 4)) << c.mode;
        // What the digits show: the channel's own last value.
        EXPECT_EQ(n->m_current, c.mode == FUNCTION_DUPLICATE ? m_a->m_current : c.samples.back()) << c.mode;
        // False because the new channel holds values; the fit without a line further down, whose
        // channel is empty, expects true.
        EXPECT_FALSE(n->m_manualLogOverNull);
        EXPECT_EQ(m_owner.Count(HINT_CHANNEL_ADDED), 1);
        ExpectSharedScale(*n);
        // A computed channel takes its data range as its calibration range; the copy is not held
        // to that.
        if (c.mode != FUNCTION_DUPLICATE) {
            EXPECT_EQ(n->m_cal, n->m_dataRange) << c.mode;
        }
        // Only the fit shows its line in a box.
        ASSERT_EQ(boxes.m_calls.size(), c.mode == FUNCTION_FIT ? 1u : 0u);
        if (c.mode == FUNCTION_FIT) {
            EXPECT_EQ(boxes.m_calls[0].text, c.descript);
        }
    }
}

// Least squares in double precision over the pairs where both hold a value.
struct Line
{
    double m = 0, c = 0;
};

// Worked from y = 0, 1, 4, 9, 16 at x = 0 to 4: the sums are sx 10, sy 30, sxx 30 and sxy 100 with
// k 5, so m = (500 - 300) / (150 - 100) = 4 and c = (30 - 40) / 5 = -2. At least two different x
// values are needed, otherwise the divisor is 0.
Line OwnLine(const CdocField& y, const CdocField& x, int n)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (docIsNoValue(x.m_samples[i]) || docIsNoValue(y.m_samples[i]))
            continue;
        const double xi = x.m_samples[i], yi = y.m_samples[i];
        sx += xi, sy += yi, sxx += xi * xi, sxy += xi * yi, ++k;
    }
    const double m = (sxy * k - sx * sy) / (sxx * k - sx * sx);
    return {m, (sy - sx * m) / k};
}

// The line a channel shows is the least-squares line of its own values; a
// channel made new carries no line while the lines are hidden, never the line
// of the channel it was made from. Each operation starts from channels that
// all carry their own lines.
TEST_F(DataOps, OperationsLeaveNoStaleLine)
{
    // The lambdas capture these pointers by reference. The table of cases is built once, before
    // these channels exist, and each case then works on the channels made at the start of its own
    // pass.
    CdocField* t = nullptr;
    CdocField* a = nullptr; // t squared, line y = 4x - 2
    CdocField* b = nullptr;
    auto key = [](CdocField* f) { return KeyOf(*f); };
    auto made = [this](bool ok, CdocFieldKey out) { return ok ? Resolve(out) : nullptr; };
    auto function = [&](int mode, CdocField* second) {
        CdocFieldKey out;
        return made(Data().CreateFunctionField(key(a), second ? key(second) : CdocFieldKey(), mode, &out), out);
    };
    // The Calculate dialog's saving of a formula.
    auto commit = [this](CdocField& f) {
        CdocCalcs& calcs = m_doc.m_calcs;
        EXPECT_TRUE(calcs.FindByChannel(&f)->Parse());
        calcs.RenumberOrder();
        calcs.SortByDependency();
        // No UpdateFits follows, so the recalculation itself has to leave the lines up to date
        // before the checks read them.
        calcs.RecalculateAll();
        return &f;
    };
    struct Case
    {
        const char* what;
        // Matters only while the lines are hidden: a new channel then has to show the plain 1, 0
        // and an empty label, while an existing one must still carry the line fitted to its
        // present values.
        bool madeNew;
        std::function<CdocField*()> run; // the channel whose line is checked
    };
    // The last two cases change t but return a: after a tare of t by 10 the line of a is y = 4x -
    // 42, and after halving t it is y = 8x - 2.
    const Case cases[] = {
        {"function: product", true, [&] { return function(FUNCTION_PRODUCT, b); }},
        {"function: difference", true, [&] { return function(FUNCTION_DIFFERENCE, b); }},
        {"function: gradient", true, [&] { return function(FUNCTION_GRADIENT, nullptr); }},
        {"function: area", true, [&] { return function(FUNCTION_AREA, nullptr); }},
        {"function: best line", true, [&] { return function(FUNCTION_FIT, nullptr); }},
        {"function: copy", true, [&] { return function(FUNCTION_DUPLICATE, nullptr); }},
        {"duplicate", true,
         [&] {
             CdocFieldKey out;
             return made(Data().DuplicateField(key(a), &out), out);
         }},
        {"calculation: new formula", true,
         [&] {
             CdocFieldKey out;
             EXPECT_TRUE(Data().AddFormulaField(&out));
             CdocField& f = *Resolve(out);
             PressKeys(*m_doc.m_calcs.FindByChannel(&f), "A*B", {a, b});
             return commit(f);
         }},
        {"calculation: changed formula", true,
         [&] {
             CdocFieldKey out;
             EXPECT_TRUE(Data().AddFormulaField(&out));
             CdocField& f = *Resolve(out);
             CdocCalc& calc = *m_doc.m_calcs.FindByChannel(&f);
             PressKeys(calc, "A*2", {a});
             commit(f);
             // Gives the channel the line of A*2, which is y = 8x - 4, so that a line left over
             // from the old formula would be seen after the change to A*B.
             Data().UpdateFits();
             PressKeys(calc, "<B", {a, b}); // now A*B
             return commit(f);
         }},
        {"calculation of the x axis", false,
         [&] {
             CdocFieldKey out;
             EXPECT_TRUE(Data().AddFormulaField(&out));
             CdocField& f = *Resolve(out);
             CdocCalc& calc = *m_doc.m_calcs.FindByChannel(&f);
             PressKeys(calc, "A*2", {t});
             commit(f);
             m_doc.m_graph.m_axisX = KeyOf(f);
             Data().UpdateFits();
             PressKeys(calc, "<3", {t}); // now T*3
             commit(f);
             // The checked channel is a, not f: with the x axis at three times t, its line becomes
             // y = 1.3333x - 2.
             return a;
         }},
        {"smooth", false, [&] { return Data().SmoothField(key(a)) ? a : nullptr; }},
        {"smoothing width", false, [&] { return Data().SetFieldSmoothing(key(a), 1) ? a : nullptr; }},
        {"tare", false, [&] { return Data().TareField(key(a), 5) ? a : nullptr; }},
        {"unit conversion", false, [&] { return Data().ConvertField(key(a), "Area", "cm", 100, 0) ? a : nullptr; }},
        // Every line is fitted against the x axis: changing it moves them all.
        {"tare of the x axis", false, [&] { return Data().TareField(key(t), 10) ? a : nullptr; }},
        {"unit conversion of the x axis", false,
         [&] { return Data().ConvertField(key(t), "Time", "min", 0.5f, 0) ? a : nullptr; }},
    };
    for (bool shown : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (shown ? ", lines shown" : ", lines hidden");
            Data().RemoveAllFields();
            t = &AddTime({0, 1, 2, 3, 4});
            a = &AddManual({0, 1, 4, 9, 16}, "Area", "m");
            b = &AddManual({1, 2, 1, 2, 1}, "Count", "");
            m_doc.m_graph.m_axisX = KeyOf(*t);
            m_doc.m_graph.m_best = shown;
            Data().UpdateFits();
            // This holds with the lines hidden too: UpdateFits fits whether or not m_best is set,
            // so each case starts with a line that could be carried over.
            ASSERT_TRUE(FloatClose(a->m_fitM, 4.0)) << what;
            qvtest::CtestBoxes boxes;

            const CdocField* n = c.run();
            ASSERT_NE(n, nullptr) << what;
            if (shown || !c.madeNew) {
                const Line own = OwnLine(*n, *m_doc.m_graph.GetFieldX(), Data().m_records);
                EXPECT_TRUE(FloatClose(n->m_fitM, own.m, 1e-4)) << what;
                EXPECT_TRUE(FloatClose(n->m_fitC, own.c, 1e-4)) << what;
                double m = 0, cc = 0;
                EXPECT_EQ(std::sscanf(n->m_fitLabel.utf8_str().data(), "y = %lf x + %lf", &m, &cc), 2) << what;
                // The label shows four decimals, so the tolerance is 1e-4 plus a small part that
                // grows with the size of the number.
                EXPECT_NEAR(m, own.m, 1e-4 + 1e-5 * std::fabs(own.m)) << what;
                EXPECT_NEAR(cc, own.c, 1e-4 + 1e-5 * std::fabs(own.c)) << what;
            } else {
                EXPECT_EQ(n->m_fitM, 1.0f) << what;
                EXPECT_EQ(n->m_fitC, 0.0f) << what;
                EXPECT_TRUE(n->m_fitLabel.empty()) << what << ": " << n->m_fitLabel.utf8_string();
            }
        }
    }
}

TEST_F(DataOps, FunctionChannelFailures)
{
    MakeChannels();
    const CdocFieldKey a = KeyOf(*m_a);
    const CdocFieldKey gone(987654, -1, nullptr);
    struct Case
    {
        const char* what;
        CdocFieldKey a, b;
        int mode;
    };
    // The modes run from 0 to 5, so -1 and 6 lie just outside. The fit row has a valid B but no A;
    // the last two rows lack only the second channel that their modes need.
    const Case cases[] = {
        {"mode below 0", a, a, -1},
        {"mode above 5", a, a, 6},
        {"no channel A", gone, a, FUNCTION_FIT},
        {"no channel B for a difference", a, gone, FUNCTION_DIFFERENCE},
        {"no channel B for a product", a, CdocFieldKey(), FUNCTION_PRODUCT},
    };
    for (const Case& c : cases) {
        // Preset to a recognisable value to show that a refusal leaves the caller's key untouched.
        CdocFieldKey out(5, 5, nullptr);
        EXPECT_FALSE(Data().CreateFunctionField(c.a, c.b, c.mode, &out)) << c.what;
        EXPECT_EQ(out.m_key, 5) << c.what;
        EXPECT_EQ(Fields().GetCount(), 4) << c.what;
    }
    // Without an elapsed-time or reading-number channel nothing is made.
    Data().RemoveTimeField();
    EXPECT_FALSE(Data().CreateFunctionField(a, a, FUNCTION_GRADIENT, nullptr));
    EXPECT_EQ(Fields().GetCount(), 3);
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_ADDED), 0);
}

TEST_F(DataOps, TwentyChannelsAreTheLimit)
{
    MakeChannels();
    while (Fields().GetCount() < DOC_MAX_FIELDS)
        AddManual({1, 2, 3, 4}, "More");
    m_owner.m_hints.clear();
    CdocFieldKey out;
    EXPECT_FALSE(Data().DuplicateField(KeyOf(*m_a), &out));
    // The loop relies on the FUNCTION_ constants being consecutive from the copy to the product.
    // Each mode is refused, including those that need no second channel.
    for (int mode = FUNCTION_DUPLICATE; mode <= FUNCTION_PRODUCT; ++mode)
        EXPECT_FALSE(Data().CreateFunctionField(KeyOf(*m_a), KeyOf(*m_b), mode, &out)) << mode;
    EXPECT_EQ(Fields().GetCount(), DOC_MAX_FIELDS);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(m_owner.m_hints.empty());
    EXPECT_EQ(Head(*m_a, 4), (std::vector<float>{0, 2, 4, 6}));
}

TEST_F(DataOps, FunctionChannelsTakeTheGraphsXAxis)
{
    MakeChannels();
    CdocField& x = AddManual({0, 1, 2, NAN}, "Push", "N");
    m_doc.m_graph.m_axisX = KeyOf(x);
    qvtest::CtestBoxes boxes;
    CdocFieldKey out;
    ASSERT_TRUE(Data().CreateFunctionField(KeyOf(*m_a), CdocFieldKey(), FUNCTION_FIT, &out));
    // A = 2x; the fit channel is empty where x is.
    EXPECT_EQ(m_a->m_fitLabel, "y = 2.0000 x + 0.0000");
    EXPECT_EQ(Head(*Resolve(out), 4), (std::vector<float>{0, 2, 4, DOC_NO_VALUE}));
    // x is the fourth channel after the time, so its letter is D. The text ends with the same line
    // that m_a shows as its label.
    EXPECT_EQ(Resolve(out)->m_descript,
              "Best straight line fit to \"A\" with respect to \"D\" : y = 2.0000 x + 0.0000");

    // Without a graph axis and without elapsed time, the reading number.
    m_doc.m_graph.m_axisX.Clear();
    Data().RemoveTimeField();
    ASSERT_TRUE(Data().AddReadingField(false, false));
    ASSERT_TRUE(Data().CreateFunctionField(KeyOf(*m_a), CdocFieldKey(), FUNCTION_GRADIENT, &out));
    // The reading number has no unit, so nothing follows the slash.
    EXPECT_EQ(Resolve(out)->m_unit, "m/");
    EXPECT_EQ(Head(*Resolve(out), 4), (std::vector<float>{2, 2, 2, 2}));
}

// A line that cannot be fitted leaves the fit channel without values, never inf or NaN.
TEST_F(DataOps, FitChannelWithoutALine)
{
    MakeChannels();
    m_doc.m_graph.m_axisX = KeyOf(*m_c); // every x is 1
    qvtest::CtestBoxes boxes;
    CdocFieldKey out;
    ASSERT_TRUE(Data().CreateFunctionField(KeyOf(*m_a), CdocFieldKey(), FUNCTION_FIT, &out));
    const CdocField& n = *Resolve(out);
    // Equal x values give no slope, so the line goes back to the plain 1 and 0 with an empty
    // label.
    EXPECT_EQ(m_a->m_fitM, 1.0f);
    EXPECT_EQ(m_a->m_fitC, 0.0f);
    EXPECT_TRUE(m_a->m_fitLabel.empty());
    for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
        ASSERT_EQ(n.m_samples[i], DOC_NO_VALUE) << i;
    EXPECT_TRUE(n.m_manualLogOverNull);
    EXPECT_TRUE(std::isfinite(n.m_now.m_max) && std::isfinite(n.m_now.m_min));
    ASSERT_EQ(boxes.m_calls.size(), 1u);
    // With no label to append, the text ends after the colon. The box still appears.
    EXPECT_EQ(boxes.m_calls[0].text, "Best straight line fit to \"A\" with respect to \"C\" : ");
}

TEST_F(DataOps, DuplicateCopiesTheChannel)
{
    MakeChannels();
    m_a->m_colour = CdocColour(1, 2, 3);
    CdocFieldKey out;
    ASSERT_TRUE(Data().DuplicateField(KeyOf(*m_a), &out));
    const CdocField& copy = *Resolve(out);
    EXPECT_EQ(copy.m_name, "'Distance");
    EXPECT_EQ(copy.m_content, CONTENT_MANUAL);
    EXPECT_EQ(Head(copy, 4), Head(*m_a, 4));
    EXPECT_EQ(m_owner.TableMessages().back(), (std::vector<int>{TABLE_COLS_INSERTED, 4, 1}));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_ADDED), 1);
    EXPECT_FALSE(Data().DuplicateField(CdocFieldKey(987654, -1, nullptr), &out));
}

TEST_F(DataOps, InvertRecalculatesFormulasAndRefitsLines)
{
    MakeChannels();
    CdocField& f = AddFormulaOf("A*2", {m_a});
    m_doc.m_graph.m_axisX = KeyOf(*m_t);
    EXPECT_EQ(Head(f, 4), (std::vector<float>{0, 4, 8, 12}));
    for (int round = 1; round <= 2; ++round) {
        m_c->m_fitM = 9; // a line that only a refit of every channel puts right
        ASSERT_TRUE(Data().InvertField(KeyOf(*m_a)));
        const float sign = round == 1 ? -1.0f : 1.0f;
        EXPECT_EQ(Head(*m_a, 4), (std::vector<float>{0, sign * 2, sign * 4, sign * 6})) << round;
        EXPECT_EQ(Head(f, 4), (std::vector<float>{0, sign * 4, sign * 8, sign * 12})) << round;
        EXPECT_EQ(m_a->m_fitM, sign * 2) << round;
        // A is 2T, so its slope is -2 and then 2; the formula A*2 has to follow with -4 and 4,
        // which needs its values recalculated before its line is fitted.
        EXPECT_EQ(f.m_fitM, sign * 4) << round;
        EXPECT_EQ(m_c->m_fitM, 0.0f) << round;
        EXPECT_EQ(m_owner.Count(HINT_CHANNEL_VALUES), round);
    }
    EXPECT_EQ(m_t->m_fitM, 1.0f); // the x-axis channel keeps no line
}

TEST_F(DataOps, InvertOfAnUnusedChannelRefitsOnlyItsLine)
{
    MakeChannels();
    AddFormulaOf("A*2", {m_a});
    m_doc.m_graph.m_axisX = KeyOf(*m_t);
    // A planted slope that a refit of B would replace. It has to survive, because no formula reads
    // C and C is not the x axis.
    m_b->m_fitM = 9;
    ASSERT_TRUE(Data().InvertField(KeyOf(*m_c)));
    EXPECT_EQ(Head(*m_c, 4), (std::vector<float>{-1, -1, -1, -1}));
    EXPECT_EQ(m_c->m_fitM, 0.0f);
    EXPECT_EQ(m_b->m_fitM, 9.0f);
}

TEST_F(DataOps, OperationsOnMissingChannels)
{
    MakeChannels();
    const CdocFieldKey gone(987654, -1, nullptr);
    m_owner.m_hints.clear();
    EXPECT_FALSE(Data().InvertField(gone));
    EXPECT_FALSE(Data().TareField(gone, 1));
    EXPECT_FALSE(Data().ConvertField(gone, "x", "y", 2, 0));
    EXPECT_FALSE(Data().SmoothField(gone));
    EXPECT_FALSE(Data().SetFieldSmoothing(gone, 2));
    EXPECT_FALSE(Data().DeleteField(gone));
    // m_t exists, but an elapsed-time channel cannot be smoothed.
    EXPECT_FALSE(Data().SmoothField(KeyOf(*m_t)));
    EXPECT_FALSE(Data().SetFieldSmoothing(KeyOf(*m_t), 2));
    EXPECT_TRUE(m_owner.m_hints.empty());
    EXPECT_EQ(Fields().GetCount(), 4);
}

TEST_F(DataOps, TareAndConvertPostTheirHints)
{
    MakeChannels();
    // The tare value is added to the samples, so 0 becomes -1. The conversion below works on the
    // shifted values and turns -1 into -100.
    ASSERT_TRUE(Data().TareField(KeyOf(*m_a), -1));
    EXPECT_EQ(Head(*m_a, 4), (std::vector<float>{-1, 1, 3, 5}));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_VALUES), 1);
    ASSERT_TRUE(Data().ConvertField(KeyOf(*m_a), "Distance", "cm", 100, 0));
    EXPECT_EQ(Head(*m_a, 4), (std::vector<float>{-100, 100, 300, 500}));
    EXPECT_EQ(m_a->m_unit, "cm");
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_CHANGED), 1);
    EXPECT_GE(m_owner.m_modified, 2);
}

// A rescale that would take a value of the channel beyond single precision
// is refused whole: no cell is emptied and the channel keeps its values,
// current value, ranges and units.
TEST_F(DataOps, ARescaleTheValuesCannotTakeChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(CdocField&)> plant;
        float gain;
        bool holds;
    };
    const auto none = [](CdocField&) {};
    // Single precision ends near 3.4e38: 15 * 1e30 fits and 15 * 1e38 does not. In the last two
    // rows the samples would fit, as 15 * 1e10 does, and only the planted 1e30, which would become
    // 1e40, causes the refusal.
    const Case cases[] = {
        {"15, 2, 1, 7 scaled by 1e30", none, 1e30f, true},
        {"15, 2, 1, 7 scaled by 1e38", none, 1e38f, false},
        {"a range limit the scale cannot take", [](CdocField& f) { f.m_def.m_max = 1e30f; }, 1e10f, false},
        {"a current value the scale cannot take", [](CdocField& f) { f.m_current = 1e30f; }, 1e10f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CdocField& field = AddManual({15, 2, 1, 7}, "Mass", "g");
        c.plant(field);
        const std::vector<float> before = Head(field, 4);
        const float current = field.m_current;
        const CxhwMinMax def = field.m_def;
        m_owner.m_hints.clear();
        EXPECT_EQ(Data().ConvertField(KeyOf(field), "Mass", "kg", c.gain, 0.0f), c.holds);
        if (c.holds) {
            EXPECT_EQ(field.m_samples[0], 15.0f * c.gain);
            continue;
        }
        EXPECT_EQ(Head(field, 4), before);
        EXPECT_EQ(field.m_current, current);
        EXPECT_EQ(field.m_def, def);
        EXPECT_EQ(field.m_unit, "g");
        EXPECT_EQ(field.m_gain, 1.0f);
        EXPECT_TRUE(m_owner.m_hints.empty());
    }
}

TEST_F(DataOps, DeleteRecalculatesFormulasThatReadTheChannel)
{
    MakeChannels();
    CdocField& f = AddFormulaOf("A+1", {m_a});
    Annotate(*m_t, *m_a, "on A");
    Annotate(*m_t, *m_c, "on C");
    m_owner.m_hints.clear();
    ASSERT_TRUE(Data().DeleteField(KeyOf(*m_a)));
    // T, A, B, C and the formula make five, less the deleted A. f is still read after this, so a
    // deletion must not move the remaining channels in memory.
    EXPECT_EQ(Fields().GetCount(), 4);
    ASSERT_EQ(m_doc.m_annotations.m_count, 1);
    EXPECT_EQ(m_doc.m_annotations.m_slots[0].m_text, "on C");
    // The formula has lost the channel it reads, so its rows become empty and do not keep the old
    // sums.
    EXPECT_EQ(Head(f, 4), std::vector<float>(4, DOC_NO_VALUE));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_REMOVED), 1);
    EXPECT_TRUE(m_owner.TableMessages().empty());
}

TEST_F(DataOps, RestoringSmoothingTouchesOnlyChangedChannels)
{
    MakeChannels();
    m_b->SetSample(3, 5);
    Data().SaveSmoothing();
    ASSERT_TRUE(Data().SetFieldSmoothing(KeyOf(*m_a), 1));
    // Width 1 averages each sample with one neighbour on either side, or with the only neighbour
    // at the ends: (0 + 2) / 2 = 1, (0 + 2 + 4) / 3 = 2, (2 + 4 + 6) / 3 = 4 and (4 + 6) / 2 = 5.
    EXPECT_EQ(Head(*m_a, 4), (std::vector<float>{1, 2, 4, 5}));
    ASSERT_TRUE(Data().SmoothField(KeyOf(*m_b)));
    EXPECT_EQ(m_b->m_smoothTimes, 1);
    m_owner.m_hints.clear();
    Data().RestoreSmoothing(); // the dialog was cancelled
    EXPECT_EQ(Head(*m_a, 4), (std::vector<float>{0, 2, 4, 6}));
    EXPECT_EQ(m_a->m_smoothEpsilon, 0);
    // Two channels were smoothed since SaveSmoothing, yet a single hint about values is expected
    // from the restore.
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_VALUES), 1);
}

} // namespace

// A reading at its sensor's limit is still at the limit after a unit
// conversion onward: 2.500 mA at the bottom of its range read "< 0.00250"
// in amperes.
TEST_F(OpsTest, AReadingAtItsSensorsLimitStaysWithinItAfterAConversion)
{
    struct Case
    {
        const char* unit;
        std::vector<double> samples;
        int places;
        float gain, offset;
    };
    const Case cases[] = {
        {"A", {2.5, 7.25, 15.0}, 3, 0.001f, 0.0f},
        {"F", {-20.0, 41.3, 110.0}, 1, 1.8f, 32.0f},
        {"mmHg", {101.261, 101.3, 101.361}, 3, 7.50062f, 0.0f},
    };
    for (const Case& c : cases) {
        Data().RemoveAllFields();
        CdocField& a = AddManual(c.samples, "Sensor", "x");
        a.m_content = CONTENT_SENSOR;
        a.m_places = c.places;
        // Set takes the maximum first, so the last sample comes before the first. The samples of a
        // case have to be in rising order for this.
        a.m_cal.Set(float(c.samples.back()), float(c.samples.front()));
        ASSERT_TRUE(Data().ConvertField(KeyOf(a), "Sensor", c.unit, c.gain, c.offset)) << c.unit;
        // Exact equality is needed: limits and samples have to be rounded the same way, or a limit
        // one step off would put the reading outside its own range.
        EXPECT_EQ(a.m_cal.m_min, a.m_samples[0]) << c.unit;
        EXPECT_EQ(a.m_cal.m_max, a.m_samples[2]) << c.unit;
        for (int i : {0, 2}) {
            // The display text marks a value beyond the range with < or >, so neither sign may
            // appear for the two readings at the limits. The middle reading lies well inside and
            // is not checked.
            const wxString text = a.GetDisplayText(a.m_places, a.m_samples[i]);
            EXPECT_EQ(text.find_first_of("<>"), wxString::npos) << c.unit << " " << text;
        }
    }
}
