#include "core/data/calcTestSupport.h"
#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"
#include "files/gumFile.h"
#include "support/testBoxRun.h"
#include "support/testRunDoc.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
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

        CdocField* sum = StoreFormula("Sum", "A+1", {nullptr});
        ASSERT_NE(sum, nullptr);
        wxString formula;
        m_doc.m_calcs.FindByChannel(sum)->GetFormulaText(formula);
        ASSERT_EQ(formula, "E+1");
        ExpectRunningSum(m_doc, "before the save");
    }

    // As the formula dialog makes and stores one: a new formula channel, its
    // formula pressed on a copy (the letters name the channels given, none
    // for the new channel itself) and copied back, then all recalculated.
    CdocField* StoreFormula(const wxString& name, const std::string& keys, std::vector<CdocField*> channels)
    {
        CdocFieldKey key;
        if (!m_doc.m_data.NewFormulaField(&key, false))
            return nullptr;
        CdocField* field = m_doc.m_data.m_fields.Find(key);
        CdocCalcs& calcs = m_doc.m_calcs;
        CdocCalc* stored = field ? calcs.FindByChannel(field) : nullptr;
        if (!stored)
            return nullptr;
        field->m_name = name;
        std::replace(channels.begin(), channels.end(), static_cast<CdocField*>(nullptr), field);
        CdocCalc edit = *stored;
        edit.m_doc = &m_doc;
        if (qvtest::PressKeys(edit, keys, channels) != keys.size() || !edit.Parse())
            return nullptr;
        calcs.RenumberOrder();
        edit.m_order = stored->m_order;
        *stored = edit;
        calcs.RenumberOrder();
        calcs.SortByDependency();
        calcs.RecalculateAll();
        return field;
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

// After a recalculation a formula channel shows the value of its last
// record: made on a stopped run, saved and opened again, after a channel it
// reads was rescaled, and none when that record holds none.
TEST_F(FormulaFile, TheCurrentValueIsTheLastRecord)
{
    RunWithSum();
    CdocField* input = Sensor(0);
    ASSERT_NE(input, nullptr);
    CdocField* twice = StoreFormula("Twice", "A*2", {input});
    ASSERT_NE(twice, nullptr);
    const int last = kReadings - 1;
    const auto expectLastRecords = [](const CdocDoc& doc, const char* when) {
        int formulas = 0;
        const CdocFieldV& fields = doc.m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i) {
            const CdocField& field = *fields.GetAt(i);
            if (field.m_content != CONTENT_FORMULA)
                continue;
            ++formulas;
            EXPECT_EQ(field.m_current, field.m_samples[doc.m_data.m_records - 1])
                << field.m_name.utf8_string() << ", " << when;
        }
        EXPECT_EQ(formulas, 2) << when;
    };
    expectLastRecords(m_doc, "made on the stopped run");
    EXPECT_EQ(Sum(m_doc)->m_current, float(kReadings));

    qvtest::CtestDocOwner owner;
    auto back = std::make_unique<CdocDoc>();
    back->m_owner = &owner;
    ASSERT_TRUE(ReadDocBytes(*back, WriteDocBytes(m_doc)));
    expectLastRecords(*back, "opened again");

    const float before = twice->m_samples[last];
    ASSERT_TRUE(m_doc.m_data.ConvertField(CdocFieldKey(input->m_key, -1, nullptr), input->m_name, "mV", 10.0f, 0.0f));
    EXPECT_EQ(twice->m_samples[last], before * 10.0f);
    expectLastRecords(m_doc, "its channel rescaled");

    // As a cell cleared in the table.
    input->SetSample(last, DOC_NO_VALUE);
    ASSERT_TRUE(m_doc.m_calcs.RecalculateIfUses(input));
    EXPECT_EQ(twice->m_current, DOC_NO_VALUE);
    expectLastRecords(m_doc, "its last record empty");
}

// While a run takes readings, the formula follows each as it arrives, and a
// recalculation in between leaves it there.
TEST_F(FormulaFile, WhileRunningAFormulaFollowsTheReadings)
{
    // A first start makes the inputs' channels; the formula comes before
    // any reading is stored.
    m_doc.SetActivity(ACTIVITY_SNAPSHOT);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    m_doc.Stop();
    ASSERT_EQ(m_doc.m_data.m_records, 0);
    CdocField* input = Sensor(0);
    ASSERT_NE(input, nullptr);
    CdocField* twice = StoreFormula("Twice", "A*2", {input});
    ASSERT_NE(twice, nullptr);
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    qvtest::BeginBoxRun(m_boxes);
    for (int reading : {5, 7}) {
        const int raw[6] = {reading, 1000, 2000, 3000, 0x20000, 0x20000};
        m_boxes.m_box.PutSamples(raw, 6);
        m_doc.TickSnapshot();
        EXPECT_EQ(twice->m_current, 2.0f * input->m_current) << reading;
        if (reading == 5) {
            ASSERT_EQ(m_doc.Store(), DOC_RESULT_DONE);
        }
    }
    ASSERT_EQ(m_doc.m_data.m_records, 1);
    EXPECT_NE(twice->m_current, twice->m_samples[0]);
    m_doc.m_calcs.RecalculateAll();
    EXPECT_EQ(twice->m_current, 2.0f * input->m_current);
    EXPECT_NE(twice->m_current, twice->m_samples[0]);
}

} // namespace
