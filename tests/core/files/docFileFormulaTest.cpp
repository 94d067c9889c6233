#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"
#include "files/gumFile.h"
#include "support/testBoxRun.h"
#include "support/testRunDoc.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/mstream.h>

namespace {

using qvtest::ReadDocBytes;
using qvtest::WriteDocBytes;

constexpr int kReadings = 12;

// A stopped periodic run of the simulated logger's four inputs with a
// running sum: the formula channel "Sum", initial value 0, adding 1 to itself.
class FormulaFile : public qvtest::CtestRunDoc
{
protected:
    FormulaFile()
    {
        OpenNew({qvtest::MakeSensor(9, 7, 70000.0f), qvtest::MakeSensor(8, 7, 70000.0f),
                 qvtest::MakeSensor(1, 7, 70000.0f), qvtest::MakeSensor(19, 7, 70000.0f)});
    }

    void RunWithSum()
    {
        m_doc.SetActivity(ACTIVITY_PERIODIC);
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        qvtest::BeginBoxRun(m_boxes);
        for (int i = 0; i < kReadings; ++i) {
            const int raw[6] = {i, 1000, 2000, 3000, 0x20000, 0x20000};
            m_boxes.m_box.PutSamples(raw, 6);
        }
        m_doc.Stop();
        ASSERT_EQ(m_doc.m_data.m_records, kReadings);

        // As the formula dialog makes and stores it: a new formula channel,
        // its formula edited on a copy and copied back, then recalculated.
        CdocFieldKey key;
        ASSERT_TRUE(m_doc.m_data.NewFormulaField(&key, false));
        CdocField* sum = m_doc.m_data.m_fields.Find(key);
        ASSERT_NE(sum, nullptr);
        sum->m_name = "Sum";
        CdocCalcs& calcs = m_doc.m_calcs;
        CdocCalc* stored = calcs.FindByChannel(sum);
        ASSERT_NE(stored, nullptr);
        CdocCalc edit = *stored;
        edit.m_doc = &m_doc;
        ASSERT_TRUE(edit.AppendChannel(sum));
        ASSERT_TRUE(edit.AppendAdd());
        ASSERT_TRUE(edit.AppendDigit(1));
        ASSERT_TRUE(edit.Parse());
        calcs.RenumberOrder();
        edit.m_order = stored->m_order;
        *stored = edit;
        calcs.RenumberOrder();
        calcs.SortByDependency();
        calcs.RecalculateAll();
        wxString formula;
        stored->GetFormulaText(formula);
        ASSERT_EQ(formula, "E+1");
        ExpectRunningSum(m_doc, "before the save");
    }

    static CdocField* Sum(CdocDoc& doc)
    {
        const CdocFieldV& fields = doc.m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i)
            if (fields.GetAt(i)->m_name == "Sum")
                return fields.GetAt(i);
        return nullptr;
    }

    static void ExpectRunningSum(CdocDoc& doc, const char* when)
    {
        const CdocField* sum = Sum(doc);
        ASSERT_NE(sum, nullptr) << when;
        std::vector<float> expected;
        for (int i = 0; i < kReadings; ++i)
            expected.push_back(float(i + 1));
        EXPECT_EQ(std::vector<float>(sum->m_samples, sum->m_samples + kReadings), expected) << when;
    }

};

} // namespace

// Opened again, the running sum recalculates to the values it had: at the
// formula dialog's OK, also after another channel was deleted, and when its
// initial value is set again. Its formula names the channel's own letter.
TEST_F(FormulaFile, RunningSumRecalculatesAfterTheFileIsOpenedAgain)
{
    RunWithSum();
    const std::string bytes = WriteDocBytes(m_doc);

    struct Case
    {
        const char* recalculation;
        std::function<void(CdocDoc&, CdocField&)> run;
        const char* formula;
    };
    const Case cases[] = {
        {"the formula dialog's OK", [](CdocDoc& doc, CdocField&) { doc.m_calcs.RecalculateAll(); }, "E+1"},
        {"another channel deleted",
         [](CdocDoc& doc, CdocField&) {
             CdocFieldKey sensor;
             ASSERT_TRUE(doc.m_data.m_fields.GetSensor(sensor, 2));
             ASSERT_TRUE(doc.m_data.DeleteField(sensor));
             doc.m_calcs.RecalculateAll();
         },
         "D+1"},
        {"the initial value set again",
         [](CdocDoc& doc, CdocField& sum) {
             sum.m_manual = 0.0f;
             EXPECT_TRUE(doc.m_calcs.RecalculateChannel(&sum));
         },
         "E+1"},
    };
    for (const Case& c : cases) {
        qvtest::CtestDocOwner owner;
        auto back = std::make_unique<CdocDoc>();
        back->m_owner = &owner;
        ASSERT_TRUE(ReadDocBytes(*back, bytes)) << c.recalculation;
        ExpectRunningSum(*back, "read back");
        CdocField* sum = Sum(*back);
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->m_manual, 0.0f);
        c.run(*back, *sum);
        ExpectRunningSum(*back, c.recalculation);
        CdocCalc* calc = back->m_calcs.FindByChannel(Sum(*back));
        ASSERT_NE(calc, nullptr) << c.recalculation;
        wxString text;
        calc->GetFormulaText(text);
        EXPECT_EQ(text.ToStdString(), c.formula) << c.recalculation;
    }
}
