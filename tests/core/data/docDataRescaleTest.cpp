/*
 * Runs a short simulated logging session and checks that a channel's current value keeps up with
 * its samples through later rescales. The fixture opens a document with two sensors, feeds five
 * sets of raw values through the box and stops the run. The operations then act in table order on
 * the same two channels, so each expected value builds on the one before it.
 */
#include "core/data/dataTestSupport.h"
#include "support/testBoxRun.h"
#include "support/testRunDoc.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A stopped periodic run of a temperature in degrees Celsius and a voltage.
class Rescale : public qvtest::CtestRunDoc
{
protected:
    Rescale()
    {
        CxhwSensor temperature = qvtest::MakeSensor(9, 7, 70000.0f);
        temperature.m_calib.m_units = wxString::FromUTF8("°C");
        OpenNew({temperature, qvtest::MakeSensor(8, 7, 70000.0f)});
    }

    void Run()
    {
        m_doc.SetActivity(ACTIVITY_PERIODIC);
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        qvtest::BeginBoxRun(m_boxes);
        for (int i = 0; i < 5; ++i) {
            // The first input counts from 20 to 24 and the second stays at 2, which gives the
            // starting values 24 and 2. The other four carry 0x20000, no reading.
            const int raw[6] = {20 + i, 2, 0x20000, 0x20000, 0x20000, 0x20000};
            m_boxes.m_box.PutSamples(raw, 6);
        }
        m_doc.Stop();
        ASSERT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
        ASSERT_EQ(m_doc.m_data.m_records, 5);
    }

    static CdocFieldKey KeyOf(const CdocField& field) { return CdocFieldKey(field.m_key, -1, nullptr); }
};

// The gauges, digits and meters show a channel's current value: after a
// rescale of a stopped run it is the newest sample, as the table shows it.
TEST_F(Rescale, TheCurrentValueFollowsTheSamples)
{
    Run();
    CdocField* temperature = Sensor(0);
    CdocField* voltage = Sensor(1);
    ASSERT_NE(temperature, nullptr);
    ASSERT_NE(voltage, nullptr);
    CdocData& data = m_doc.m_data;
    const int last = data.m_records - 1;

    struct Case
    {
        const char* operation;
        CdocField* field;
        std::function<bool()> apply;
        float current;
    };
    // 24 becomes 75.2 in Fahrenheit, and the tare brings that to about 0. The expected value keeps
    // the whole expression, since in single precision it need not be exactly 0.
    const Case cases[] = {
        {"custom scale to degrees Fahrenheit", temperature,
         [&] { return data.ConvertField(KeyOf(*temperature), "Temperature", wxString::FromUTF8("°F"), 1.8f, 32.0f); },
         24.0f * 1.8f + 32.0f},
        {"unit conversion to mV", voltage,
         [&] { return data.ConvertField(KeyOf(*voltage), voltage->m_name, "mV", 1000.0f, 0.0f); }, 2000.0f},
        {"tare", temperature, [&] { return data.TareField(KeyOf(*temperature), -75.2f); },
         24.0f * 1.8f + 32.0f - 75.2f},
        {"invert", voltage, [&] { return data.InvertField(KeyOf(*voltage)); }, -2000.0f},
    };
    ASSERT_EQ(temperature->m_current, 24.0f);
    ASSERT_EQ(voltage->m_current, 2.0f);
    for (const Case& c : cases) {
        ASSERT_TRUE(c.apply()) << c.operation;
        EXPECT_FLOAT_EQ(c.field->m_samples[last], c.current) << c.operation;
        EXPECT_EQ(c.field->m_current, c.field->m_samples[last]) << c.operation;
    }
}

} // namespace
