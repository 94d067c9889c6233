// The document's information text and its time-and-date texts.
#include "core/data/dataTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the texts a document writes about itself: the information page, and the time and date
// shown for the graph, the table and single records. Most tests fill the fixture's document
// through Record, which leaves it stopped with time on x and temperature on y, then change one
// condition and read the text again. The table-driven tests that need other stores build a fresh
// document for each case. The owner returns a fixed path, so that the file line can be compared
// literally.
class NamedOwner : public qvtest::CtestDocOwner
{
public:
    wxString GetDocFileName() const override { return "/home/pupil/cooling.qvd"; }
};

class DocInfo : public testing::Test
{
protected:
    DocInfo()
    {
        m_res.LoadStrings();
        m_doc.m_owner = &m_owner;
    }

    // An AutoLog store started on 5 March 2024 at 09:30:00: the elapsed time
    // in seconds and a temperature rising by 2 a second.
    void Record(const std::vector<float>& times)
    {
        CdocData& data = m_doc.m_data;
        ASSERT_TRUE(data.AddTimeField(false, false));
        CdocFieldKey key;
        ASSERT_TRUE(data.AddManualField(&key));
        // The time channel is added first to an empty store, so it sits at index 0; the manual
        // channel is found by the key it was given.
        m_time = data.m_fields.GetAt(0);
        m_temp = data.m_fields.Find(key);
        m_time->m_gain = 1.0f; // seconds
        m_temp->m_name = "Temp";
        m_temp->m_unit = "C";
        for (size_t i = 0; i < times.size(); ++i) {
            m_time->SetSample(int(i), times[i]);
            m_temp->SetSample(int(i), 20.0f + 2.0f * times[i]);
        }
        data.SetRecords(int(times.size()));
        data.m_logType = ACTIVITY_AUTOLOG;
        // The interval stays 0.5 s whatever times are passed in. Tests that record at 30 s steps
        // therefore depend on the elapsed-time samples, not on this value.
        data.m_interval = 0.5;
        data.m_startDate = 20240305;
        // Date and time are packed as decimal digits: 20240305 is 5 March 2024 and 93000 is
        // 09:30:00. Both must be set before the update below, which works from them.
        data.m_startTime = 93000;
        data.UpdateStartDateTime();
        m_doc.m_graph.SetAxes(m_time, m_temp, nullptr);
        m_doc.m_state = DOC_STATE_STOPPED;
        m_doc.m_viewTimeAndDate = true;
    }

    // The lines given appear in this order.
    static ::testing::AssertionResult InOrder(const wxString& text, const std::vector<wxString>& lines)
    {
        // Each search begins where the last match ended, so matches cannot overlap: a newline
        // taken by one expected line is not there for the next. Other text may stand between them.
        size_t at = 0;
        for (const wxString& line : lines) {
            const size_t found = text.find(line, at);
            if (found == wxString::npos)
                return ::testing::AssertionFailure() << "no \"" << line << "\" after " << at << " in:\n" << text;
            at = found + line.length();
        }
        return ::testing::AssertionSuccess();
    }

    CgumResCore m_res;
    CappOptions m_options;
    CdocDoc m_doc;
    NamedOwner m_owner;
    CdocField* m_time = nullptr;
    CdocField* m_temp = nullptr;
};

TEST_F(DocInfo, NewDocument)
{
    wxString text = "before\n";
    // The call adds to the text it is given, so the word already there must survive in front.
    m_doc.GetInformationText(text);
    // The whole text is compared, so this also proves that an empty document has no logging type,
    // start, duration or channel lines. Title and interval are taken from the document, which
    // keeps the test free of their default values.
    EXPECT_EQ(text, "before\n"
                    " File: /home/pupil/cooling.qvd\n\n"
                    " Title: " +
                        m_doc.m_title +
                        "\n\n"
                        " Sample interval: " +
                        docFormatDuration(float(m_doc.m_data.m_interval)) +
                        "\n\n"
                        " Number of readings: 0\n\n");
}

TEST_F(DocInfo, RecordedDocument)
{
    Record({0, 0.5f, 1, 1.5f, 2});
    wxString text;
    m_doc.GetInformationText(text);
    EXPECT_TRUE(InOrder(text, {" File: /home/pupil/cooling.qvd\n\n", " Title: ", "\n\n Logging type: AutoLog\n\n",
                               " Start time: 09:30:00\n Start date: Mar  5, 2024\n\n",
                               " Sample interval: " + docFormatDuration(0.5f) + "\n",
                               " Duration: " + docFormatDuration(2.0f) + "\n\n", " Number of readings: 5\n\n",
                               " Name: Elapsed Time\n", " Name: Temp\n",
                               " Best straight line: " + m_temp->m_fitLabel + "\n\n"}));
    // With an empty label the search above would still match a line with nothing after the colon.
    EXPECT_FALSE(m_temp->m_fitLabel.empty());
    EXPECT_EQ(text.find("Best fit 'x' channel"), wxString::npos);

    // The channel on x says so in place of a fit; a snapshot store has no
    // interval.
    m_doc.m_graph.SetAxes(m_temp, m_time, nullptr);
    m_doc.m_data.m_logType = ACTIVITY_SNAPSHOT;
    m_doc.m_data.m_interval = 0.0;
    // Without this the earlier text would stay in front of the new one and the checks for absent
    // lines would fail.
    text.clear();
    m_doc.GetInformationText(text);
    EXPECT_TRUE(InOrder(text, {" Logging type: Snapshot\n\n", " Start date: Mar  5, 2024\n\n",
                               " Number of readings: 5\n\n", " Name: Temp\n", " Best fit 'x' channel\n\n"}));
    EXPECT_EQ(text.find("Sample interval"), wxString::npos);
    EXPECT_EQ(text.find("Duration"), wxString::npos);
    EXPECT_EQ(text.find("Best straight line"), wxString::npos);
}

TEST_F(DocInfo, WhenTimeAndDateCanBeShown)
{
    const struct
    {
        const char* what;
        bool view;
        int level;
        int date;
        int time;
        bool elapsed;
        // This needs the date, the time and an elapsed-time channel, but neither the display
        // switch nor the user level: the second and third rows have a start and still show
        // nothing.
        bool start; // HasStartDateTime
        bool shown; // graph and table alike
    } cases[] = {
        {"all known", true, 4, 20240305, 93000, true, true, true},
        {"display switched off", false, 4, 20240305, 93000, true, true, false},
        {"level without the feature", true, 2, 20240305, 93000, true, true, false},
        {"no start date", true, 4, 0, 93000, true, false, false},
        {"no start time", true, 4, 20240305, 0, true, false, false},
        {"no elapsed-time channel", true, 4, 20240305, 93000, false, false, false},
    };
    for (const auto& c : cases) {
        // A new document for each row keeps a time channel added by one case out of the next.
        CdocDoc doc;
        if (c.elapsed) {
            ASSERT_TRUE(doc.m_data.AddTimeField(false, false));
        }
        doc.m_viewTimeAndDate = c.view;
        doc.m_data.m_startDate = c.date;
        doc.m_data.m_startTime = c.time;
        // The document is never handed these options, so it reads the level from shared state;
        // setting it on every pass stops one row's level from reaching the next.
        m_options.SetUserLevel(c.level);
        EXPECT_EQ(doc.HasStartDateTime(), c.start) << c.what;
        EXPECT_EQ(doc.CanShowTimeAndDate(), c.shown) << c.what;
        EXPECT_EQ(doc.CanShowTableTimeAndDate(), c.shown) << c.what;
    }
}

// With the graph tool shown, the graph's time and date are those of its
// cursor, when it has one.
TEST_F(DocInfo, ToolCursorTimeAndDate)
{
    Record({0, 30, 60});
    // The upper end of the axis comes first, then the lower.
    m_time->m_now.Set(60.0f, 0.0f);
    CdocTool& tool = m_doc.m_tool;
    tool.m_now.m_active = true;
    // This tool takes the cursor's place on the axis as it is: 0.25 of 60 s gives 15 s, where no
    // record lies. The reading tool further down moves to a record instead: 24 s is 6 s from the
    // record at 30 s and 24 s from the one at 0.
    tool.m_now.m_tool = TOOL_POSITION;
    tool.m_now.m_fracX = 0.25f; // 15 s on the 0..60 s axis
    wxString time, date;
    EXPECT_TRUE(m_doc.CanShowTimeAndDate());
    EXPECT_TRUE(m_doc.GetTimeAndDateText(time, date));
    EXPECT_EQ(time, "09:30:15");
    EXPECT_EQ(date, "Mar  5, 2024, Tue");

    tool.m_now.m_tool = TOOL_READING;
    tool.m_now.m_fracX = 0.4f; // 24 s: the nearest record is at 30 s
    EXPECT_TRUE(m_doc.GetTimeAndDateText(time, date));
    EXPECT_EQ(time, "09:30:30");
    m_doc.m_graph.SetAxes(m_temp, m_time, nullptr); // no index axis: no record
    // The tool is made active again so that the refusal below comes from the axes and not from an
    // idle cursor.
    tool.m_now.m_active = true;
    EXPECT_FALSE(m_doc.CanShowTimeAndDate());
}

TEST_F(DocInfo, TimeAndDateOfTheLatestReading)
{
    Record({0, 1, 2});
    wxString time, date;
    EXPECT_FALSE(m_doc.GetTimeAndDateText(time, date)); // stopped: a heading only
    EXPECT_EQ(time, "Time and Date");
    EXPECT_EQ(date, "");

    m_doc.m_state = DOC_STATE_RUNNING;
    // A running document uses the channel's current value, not its last stored sample, which would
    // give 09:30:02. Adding 61.5 s to 09:30:00 gives 09:31:01.5, and the half second is dropped.
    m_time->m_current = 61.5f;
    EXPECT_TRUE(m_doc.GetTimeAndDateText(time, date));
    EXPECT_EQ(time, "09:31:01");
    EXPECT_EQ(date, "Mar  5, 2024, Tue");

    m_doc.m_viewTimeAndDate = false;
    EXPECT_FALSE(m_doc.GetTimeAndDateText(time, date));
    // Joining the two checks at once that both were emptied of what the previous call left in
    // them.
    EXPECT_EQ(time + date, "");
}

// Each stored record's moment comes from its elapsed-time sample; a record
// not stored has none, even where an older run left a sample behind.
TEST_F(DocInfo, SampleTimeAndDate)
{
    Record({0, 1.5f, 3600});
    // Record stored three readings, so index 3 lies past the count. Its sample would read 11:30:00
    // if the count were ignored.
    m_time->SetSample(3, 7200.0f);
    m_time->SetSample(1, DOC_NO_VALUE);
    const struct
    {
        int record;
        const char* text;
    } cases[] = {
        {0, "Mar  5, 2024, Tue 09:30:00"},
        {2, "Mar  5, 2024, Tue 10:30:00"},
        {1, ""},
        {3, ""},
        {-1, ""},
        {DOC_MAX_SAMPLES, ""},
    };
    for (const auto& c : cases) {
        wxString text = "old";
        // True means that the display is on, not that the record has a moment: records without one
        // also return true, with the old text cleared.
        EXPECT_TRUE(m_doc.GetSampleTimeAndDate(text, c.record)) << c.record;
        EXPECT_EQ(text, c.text) << c.record;
    }
    m_doc.m_viewTimeAndDate = false;
    wxString text = "old";
    EXPECT_FALSE(m_doc.GetSampleTimeAndDate(text, 0));
    EXPECT_EQ(text, "");
}

// A standard deviation far below the channel's places shows its figures, as
// the best line's label does, and a duration is rounded, not cut: a spread
// of 0.005 read "0.00", and a run of 1.999 s "1.99 seconds".
TEST_F(DocInfo, SmallSpreadsAndDurationsShowTheirFigures)
{
    // The mean is 20.00025 and the one odd reading gives a deviation of about 0.005, which two
    // decimals would hide.
    std::vector<double> oneApart(399, 20.0);
    oneApart.push_back(20.1);
    // 1/A of readings about 1.0000: floats of computed values.
    std::vector<double> reciprocals = {double(float(1.0 / 0.999)), double(float(1.0 / 1.001))};
    // The eighteen values settle the divisor: the squares sum to about 0.000002, and dividing by
    // 18 gives 0.00033, where 17 would give 0.00034.
    reciprocals.insert(reciprocals.end(), 16, 1.0);
    // In the third row the squares about the mean of 5 sum to 32, and 32 / 8 has the root 2.00.
    // The row of 400 equal tenths guards against rounding residue, as 20.1 has no exact binary
    // form, being shown as a spread.
    const struct
    {
        const char* what;
        std::vector<double> samples;
        double interval;
        std::vector<wxString> lines;
    } cases[] = {
        {"one reading apart from 399 alike", oneApart, 0.5, {" Mean: 20.00 C\n Standard deviation: 0.0050\n"}},
        {"1/A of readings about 1",
         reciprocals,
         0.5,
         {" Maximum: 1.001 C\n Minimum: 0.999 C\n Mean: 1.0000 C\n Standard deviation: 0.00033\n"}},
        {"a spread at the places", {2, 4, 4, 4, 5, 5, 7, 9}, 0.5, {" Standard deviation: 2.00\n"}},
        {"no spread", {3, 3, 3}, 0.5, {" Standard deviation: 0.00\n"}},
        {"no spread in tenths", std::vector<double>(400, 20.1), 0.5, {" Standard deviation: 0.00\n"}},
        {"a last time of 1.999 s", {1, 2}, 1.999, {" Sample interval: 2 seconds\n Duration: 2 seconds\n"}},
        {"a last time of 1.9949 s", {1, 2}, 1.9949, {" Sample interval: 1.99 seconds\n Duration: 1.99 seconds\n"}},
        {"a last time of 0.0019996 s", {1, 2}, 0.0019996, {" Duration: 2 milliseconds\n"}},
    };
    for (const auto& c : cases) {
        CdocDoc doc;
        doc.m_owner = &m_owner;
        CdocData& data = doc.m_data;
        CdocFieldKey key;
        ASSERT_TRUE(data.AddManualField(&key));
        CdocField* field = data.m_fields.Find(key);
        field->m_unit = "C";
        // One place in the channel gives two decimals in the mean and in an ordinary deviation,
        // hence 20.00 and 2.00.
        field->m_places = 1;
        for (size_t i = 0; i < c.samples.size(); ++i)
            field->SetSample(int(i), float(c.samples[i]));
        data.SetRecords(int(c.samples.size()));
        // There is no time channel here, so the duration comes from count and interval: two
        // readings span one interval, and 1.999 s reads as 2 seconds while 1.9949 s stays at 1.99.
        data.m_interval = c.interval;
        wxString text;
        doc.GetInformationText(text);
        EXPECT_TRUE(InOrder(text, c.lines)) << c.what;
    }
}

} // namespace
