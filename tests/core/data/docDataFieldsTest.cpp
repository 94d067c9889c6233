/*
 * Tests how the channel list of a document is built and changed through CdocData: channels are
 * added, matched to connected sensors, copied, sorted and removed. A test sets up channels
 * directly or describes the connected inputs in m_boxInfo, calls one CdocData operation, then
 * compares the order of the channels as a short string. The owner collects the hints sent
 * meanwhile, so tests clear m_hints just before the step whose messages they compare. Each
 * expected table message is a triple: 2005 for an addition or 2007 for a removal, then position
 * and number of channels.
 */
#include "core/data/dataTestSupport.h"
#include "common/gumStringIds.h"
#include "support/testBoxes.h"

#include <gtest/gtest.h>

using qvtest::DataTest;
using qvtest::MakeSensor;

namespace {

using Messages = std::vector<std::vector<int>>;

// Every channel content without a case of its own shows as "?" in Layout; the Removals test uses
// this for its timing channel.
class DataFields : public DataTest
{
protected:
    // The channels in order, as short names: R, T, S<input>, C<input> for a
    // stored sensor copy, M manual, F formula.
    std::string Layout()
    {
        std::string out;
        for (int i = 0; i < Fields().GetCount(); ++i) {
            const CdocField& f = At(i);
            if (!out.empty())
                out += ",";
            switch (f.m_content) {
            case CONTENT_READING: out += "R"; break;
            case CONTENT_ELAPSED_TIME: out += "T"; break;
            case CONTENT_SENSOR: out += "S" + std::to_string(f.m_socket); break;
            case CONTENT_STORED_SENSOR: out += "C" + std::to_string(f.m_socket); break;
            case CONTENT_MANUAL: out += "M"; break;
            case CONTENT_FORMULA: out += "F"; break;
            default: out += "?"; break;
            }
        }
        return out;
    }

    // Bypasses the CdocData calls and appends at the end, whatever the order so far. The sensor is
    // made with the same arguments as in Connect, so a later match against the same input does not
    // see a changed sensor.
    CdocField& AddSensor(int input)
    {
        const int position = Fields().Add(1);
        At(position).InitSensor(input, MakeSensor(10 + input, 2));
        return At(position);
    }

    // Six connected sensors; the ones listed are present.
    void Connect(std::initializer_list<int> present, int inputs = 6)
    {
        // All six entries are emptied first, so nothing remains from an earlier Connect. The input
        // count is stored separately and may be larger or smaller than six.
        for (int i = 0; i < 6; ++i)
            m_doc.m_boxInfo.m_sensors[i] = CxhwSensor();
        for (int i : present)
            m_doc.m_boxInfo.m_sensors[i] = MakeSensor(10 + i, 2);
        m_doc.m_boxInfo.m_info.m_maxSensors = inputs;
    }
};

TEST_F(DataFields, ReadingAndTimeChannelsComeFirst)
{
    AddSensor(0);
    m_owner.m_hints.clear();
    ASSERT_TRUE(Data().AddReadingField(true, true));
    ASSERT_TRUE(Data().AddTimeField(true, true));
    EXPECT_EQ(Layout(), "T,R,S0");
    // The messages give the place where a channel was appended, before its move to the front:
    // reading number at 1 behind S0, then time at 2, although the final order is T,R,S0.
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2005, 1, 1}, {2005, 2, 1}}));
    EXPECT_EQ(m_owner.Count(HINT_DATA_RESET), 2);
    EXPECT_EQ(At(1).m_now, CxhwMinMax(5.0f, 1.0f));
    EXPECT_EQ(At(0).m_now, CxhwMinMax(10.0f, 0.0f)); // short axis: 10 s

    // Existing channels: moved to the front, not announced again.
    m_owner.m_hints.clear();
    At(1).m_name = "Kept";
    ASSERT_TRUE(Data().AddReadingField(false, false));
    EXPECT_EQ(Layout(), "R,T,S0");
    EXPECT_EQ(At(0).m_name, "Kept");
    EXPECT_TRUE(m_owner.TableMessages().empty());

    // The long axis covers MaxRecords - 1 intervals.
    Data().m_maxRecords = 20001;
    // 20001 records span 20000 intervals of 0.1 s, which is 2000 s or 33.3 minutes; the axis ends
    // at 34.
    Data().m_interval = 0.1;
    ASSERT_TRUE(Data().AddTimeField(true, false));
    EXPECT_EQ(At(0).m_unit, gumGetString(STR_MINUTES));
    EXPECT_EQ(At(0).m_now, CxhwMinMax(34.0f, 0.0f));
}

// A new run's axis, over the range of longer readings, in the unit the
// channel shows, grown to the rows kept; the reading number's from 1.
TEST_F(DataFields, ANewRunStartsOnItsOwnAxis)
{
    struct Case
    {
        int content;
        bool shortAxis;
        int maxRecords;
        double interval;
        bool minutes; // shown in minutes
        int records;  // rows kept
        CxhwMinMax axis;
        const char* name;
    };
    // Without the short axis the time runs to (maxRecords - 1) * interval, so 1000 * 0.05 = 50 s.
    // With 300 rows kept the last lies at 299 * 0.05 = 14.95 s, beyond the short axis of 10 s,
    // which grows to 15 s. Likewise 7 readings do not fit an axis ending at 5, and it grows to
    // 7.5.
    const Case cases[] = {
        {CONTENT_ELAPSED_TIME, true, 1001, 0.05, false, 0, {10.0f, 0.0f}, "short time axis"},
        {CONTENT_ELAPSED_TIME, false, 1001, 0.05, false, 0, {50.0f, 0.0f}, "the store's length"},
        {CONTENT_ELAPSED_TIME, false, 20001, 0.1, true, 0, {34.0f, 0.0f}, "in minutes"},
        {CONTENT_ELAPSED_TIME, true, 1001, 0.05, false, 300, {15.0f, 0.0f}, "grown to a row kept at 14.95 s"},
        {CONTENT_READING, true, 20001, 0.0, false, 0, {5.0f, 1.0f}, "reading number"},
        {CONTENT_READING, true, 20001, 0.0, false, 7, {7.5f, 1.0f}, "reading number, grown to a row kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().RemoveAllFields();
        // The rows kept by the case before must be gone before the new channel is made; this
        // case's own rows are set just before StartNewRunAxis, which has to grow the axis to them.
        Data().SetRecords(0);
        Data().m_maxRecords = c.maxRecords;
        Data().m_interval = c.interval;
        if (c.content == CONTENT_READING)
            ASSERT_TRUE(Data().AddReadingField(true, true));
        else
            ASSERT_TRUE(Data().AddTimeField(true, false));
        CdocField& axis = At(0);
        if (c.minutes) {
            ASSERT_EQ(axis.m_unit, gumGetString(STR_MINUTES));
        }
        // Shrinks all three ranges to 0.4 of their maximum, for example 10 to 4, so the checks
        // below pass only if StartNewRunAxis sets each of them again. The changed name shows that
        // the rest of the channel is left alone.
        axis.m_cal = axis.m_def = axis.m_now = CxhwMinMax(axis.m_cal.m_max * 0.4f, axis.m_cal.m_min);
        axis.m_name = "Kept";
        Data().SetRecords(c.records);
        Data().StartNewRunAxis(c.shortAxis);
        EXPECT_EQ(axis.m_cal, c.axis) << axis.m_cal.m_max;
        EXPECT_EQ(axis.m_def, c.axis) << axis.m_def.m_max;
        EXPECT_EQ(axis.m_now, c.axis) << axis.m_now.m_max;
        EXPECT_EQ(axis.m_name, "Kept");
    }
}

TEST_F(DataFields, SetUpFailsAtTwentyChannels)
{
    // Add returns the position of the last channel added, hence 19 for twenty channels.
    ASSERT_EQ(Fields().Add(20), 19);
    EXPECT_FALSE(Data().AddReadingField(true, true));
    EXPECT_FALSE(Data().AddTimeField(true, true));
    EXPECT_FALSE(Data().AddManualField(nullptr));
    EXPECT_FALSE(Data().AddFormulaField(nullptr));
    EXPECT_FALSE(Data().AddFields(1));
    EXPECT_EQ(Fields().GetCount(), 20);
}

TEST_F(DataFields, MatchSensorFields)
{
    Connect({0, 1, 3, 4});
    ASSERT_TRUE(Data().SyncSensorFields(true, false, -1, -1));
    EXPECT_EQ(Layout(), "S0,S1,S2,S3,S4,S5"); // without presentOnly every input
    EXPECT_EQ(m_owner.TableMessages().size(), 6u);

    m_owner.m_hints.clear();
    // The last two arguments limit the inputs, both ends included; -1, -1 means no limit. Input 2
    // lies within 1 to 3 but has no sensor, so its channel goes too.
    ASSERT_TRUE(Data().SyncSensorFields(false, true, 1, 3));
    EXPECT_EQ(Layout(), "S1,S3");
    // Channels are removed from the front, so each position already counts the earlier removals:
    // S0 at 0, S2 at 1, then S4 and S5 both at 2.
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2007, 0, 1}, {2007, 1, 1}, {2007, 2, 1}, {2007, 2, 1}}));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_LAYOUT), 0);

    ASSERT_TRUE(Data().SyncSensorFields(false, true, -1, -1));
    // Channels that still match keep their places and the new ones go to the end, so the order
    // need not follow the inputs.
    EXPECT_EQ(Layout(), "S1,S3,S0,S4");

    // A changed sensor re-initialises its channel.
    m_owner.m_hints.clear();
    // Input 3 had ident 13 until now. Its channel stays at position 1 and takes over ident 30.
    m_doc.m_boxInfo.m_sensors[3] = MakeSensor(30, 2);
    ASSERT_TRUE(Data().SyncSensorFields(false, true, -1, -1));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_LAYOUT), 1);
    EXPECT_EQ(At(1).m_ident, 30);

    // Fewer inputs: the channels of the inputs beyond go.
    Connect({0, 1, 3, 4}, 2);
    ASSERT_TRUE(Data().SyncSensorFields(false, true, -1, -1));
    EXPECT_EQ(Layout(), "S1,S0");
    // An input count from the logger beyond six is read as six.
    Connect({0, 5}, 99);
    ASSERT_TRUE(Data().SyncSensorFields(false, true, -1, -1));
    EXPECT_EQ(Layout(), "S0,S5");
}

TEST_F(DataFields, MatchingPassesOverInputsWithoutAFreeChannel)
{
    ASSERT_EQ(Fields().Add(18), 17);
    for (int i = 0; i < 18; ++i)
        At(i).InitManual();
    // Three sensors meet two free places: inputs 0 and 1 take them, input 2 gets no channel, and
    // the call still returns true.
    Connect({0, 1, 2});
    ASSERT_TRUE(Data().SyncSensorFields(false, true, -1, -1));
    EXPECT_EQ(Fields().GetCount(), 20);
    CdocFieldKey key;
    EXPECT_TRUE(Fields().FindSensor(key, 1));
    EXPECT_FALSE(Fields().FindSensor(key, 2));
}

TEST_F(DataFields, MatchingDuringTemplatePairingSorts)
{
    Data().AddReadingField(true, true);
    AddSensor(4);
    const int position = Fields().Add(1);
    At(position).InitManual();
    Data().AddTimeField(true, true);
    Connect({0, 4});
    // With this match code the call also sorts. Before it the order is T,R,S4,M, and S0 would
    // otherwise be appended behind the manual channel.
    m_doc.m_matchCode = 2;
    m_doc.m_matchInput[4] = 4; // the stored sensor 4 found again on its input
    m_doc.m_matchKept[4] = true;
    ASSERT_TRUE(Data().SyncSensorFields(false, true, -1, -1));
    EXPECT_EQ(Layout(), "R,T,S0,S4,M");
}

TEST_F(DataFields, AndClearWipesTheSensorData)
{
    Connect({0});
    Data().SyncSensorFields(false, true, -1, -1);
    At(0).m_samples[0] = 5.0f;
    At(0).m_fitM = 2.0f;
    Data().m_records = 1;
    Data().SyncSensorFieldsAndClear(-1, -1);
    EXPECT_FALSE(At(0).HasData());
    EXPECT_EQ(At(0).m_fitM, 1.0f);
}

TEST_F(DataFields, KeepSensorData)
{
    Data().AddReadingField(true, true);
    Data().AddTimeField(true, true);
    // Adding the time channel put it before the reading number. Sorting gives R,T, so the sensors
    // follow at positions 2 and 3.
    Data().SortFields();
    CdocField& s0 = AddSensor(0);
    CdocField& s1 = AddSensor(1);
    s0.m_colour = CdocColour(1, 1, 1);
    Data().m_records = 2;
    s0.m_samples[0] = 1.0f;
    s1.m_samples[1] = 2.0f;
    ASSERT_TRUE(Data().CanKeepSensorData());
    m_owner.m_hints.clear();
    ASSERT_TRUE(Data().KeepSensorData());
    // The channels holding data stay in place as stored copies with their samples and colour;
    // empty sensor channels with keys of their own are appended for the same inputs.
    EXPECT_EQ(Layout(), "R,T,C0,C1,S0,S1");
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2005, 4, 1}, {2005, 5, 1}}));
    EXPECT_EQ(At(2).m_samples[0], 1.0f);
    EXPECT_EQ(At(2).m_colour, CdocColour(1, 1, 1));
    EXPECT_FALSE(At(4).m_colour.IsOk());
    EXPECT_EQ(At(3).m_samples[1], 2.0f);
    EXPECT_FALSE(At(4).HasData());
    EXPECT_NE(At(2).m_key, At(4).m_key);

    // With 19 channels and two sensor channels holding data it refuses whole.
    Fields().Clear();
    ASSERT_EQ(Fields().Add(17), 16);
    for (int i = 0; i < 17; ++i)
        At(i).InitManual();
    AddSensor(0).m_samples[0] = 1.0f;
    AddSensor(1).m_samples[0] = 1.0f;
    // 17 manual and two sensor channels leave one free place where two are needed. The count of 19
    // afterwards shows that not even the first copy was begun.
    EXPECT_FALSE(Data().CanKeepSensorData());
    EXPECT_FALSE(Data().KeepSensorData());
    EXPECT_EQ(Fields().GetCount(), 19);
}

TEST_F(DataFields, SortFields)
{
    Data().AddTimeField(true, true);
    AddSensor(2);
    At(Fields().Add(1)).InitManual();
    At(Fields().Add(1)).InitReading(5.0f, 5.0f, 5.0f);
    AddSensor(0);
    ASSERT_EQ(Layout(), "T,S2,M,R,S0");
    ASSERT_TRUE(Data().SortFields());
    // Reading number, time, sensors by input, then the others. An empty list also counts as
    // sorted.
    EXPECT_EQ(Layout(), "R,T,S0,S2,M");
    Fields().Clear();
    EXPECT_TRUE(Data().SortFields());
}

TEST_F(DataFields, ManualChannelCommand)
{
    CdocFieldKey key;
    ASSERT_TRUE(Data().NewManualField(&key));
    ASSERT_EQ(Fields().Find(key), &At(0));
    EXPECT_EQ(At(0).m_content, CONTENT_MANUAL);
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2005, 0, 1}}));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_ADDED), 1);
    EXPECT_GE(m_owner.m_modified, 1);

    m_owner.m_answer = false; // the user cancels the details dialog
    m_owner.m_hints.clear();
    CdocFieldKey cancelled;
    EXPECT_FALSE(Data().NewManualField(&cancelled));
    EXPECT_TRUE(cancelled.IsEmpty());
    EXPECT_EQ(Fields().GetCount(), 1);
    // The channel is really added before the dialog is answered, so a cancel shows as an addition
    // followed by a removal at the same position, and the caller's key stays empty.
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2005, 1, 1}, {2007, 1, 1}}));
    EXPECT_EQ(m_owner.Count(HINT_CHANNEL_REMOVED), 1);

    // At the limit the user is told.
    qvtest::CtestBoxes boxes;
    ASSERT_EQ(Fields().Add(19), 19);
    EXPECT_FALSE(Data().NewManualField(&key));
    ASSERT_EQ(boxes.m_calls.size(), 1u);
    EXPECT_EQ(boxes.m_calls[0].text, gumGetString(STR_CANNOT_ADD_CHANNEL));
}

TEST_F(DataFields, FormulaChannelsHoldTheirOwnFormula)
{
    CdocFieldKey key;
    ASSERT_TRUE(Data().AddFormulaField(&key));
    CdocCalcs& calcs = m_doc.m_calcs;
    ASSERT_EQ(calcs.m_count, 1);
    EXPECT_EQ(calcs.GetAt(0)->m_field.m_key, key.m_key);
    EXPECT_EQ(calcs.GetAt(0)->m_order, 0);

    // A cancelled formula channel gives its formula back, so 20 still fit.
    m_owner.m_answer = false;
    EXPECT_FALSE(Data().NewFormulaField(&key, false));
    EXPECT_EQ(calcs.m_count, 1);
    m_owner.m_answer = true;
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(Data().NewFormulaField(&key, i == 18)) << i;
    EXPECT_EQ(calcs.m_count, 20);
    EXPECT_EQ(Layout(), "F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F");

    // A full formula set takes the new channel back out.
    Fields().RemoveAt(0);
    m_owner.m_hints.clear();
    // RemoveAt freed a channel but left its formula in the set, so a channel can be added at 19
    // while no formula is free for it.
    EXPECT_FALSE(Data().AddFormulaField(&key));
    EXPECT_EQ(Fields().GetCount(), 19);
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2005, 19, 1}, {2007, 19, 1}}));
}

TEST_F(DataFields, Removals)
{
    Data().AddReadingField(true, true);
    Data().AddTimeField(true, true);
    AddSensor(0);
    At(Fields().Add(1)).InitManual();
    At(Fields().Add(1)).InitTiming(0);
    At(Fields().Add(1)).InitFormula();
    AddSensor(1);
    ASSERT_EQ(Layout(), "T,R,S0,M,?,F,S1");
    m_owner.m_hints.clear();
    Data().RemoveDerivedFields();
    EXPECT_EQ(Layout(), "T,R,S0,?,S1");
    // Manual and formula channels count as derived, the timing channel does not. Removal runs from
    // the back, so both positions are those of the original layout, unlike in SyncSensorFields.
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2007, 5, 1}, {2007, 3, 1}}));
    Data().RemoveFieldsOfContent(CONTENT_SENSOR);
    EXPECT_EQ(Layout(), "T,R,?");
    Data().RemoveReadingField();
    EXPECT_EQ(Layout(), "T,?");
    Data().RemoveTimeField();
    // Removing a channel that is already gone must do nothing; the same holds for the repeated
    // RemoveField with an outdated key below.
    Data().RemoveTimeField();
    EXPECT_EQ(Layout(), "?");
    CdocFieldKey key(At(0).m_key, 0, nullptr);
    Data().RemoveField(key);
    Data().RemoveField(key);
    EXPECT_EQ(Fields().GetCount(), 0);

    ASSERT_TRUE(Data().AddFields(3));
    m_owner.m_hints.clear();
    Data().RemoveAllFields();
    Data().RemoveAllFields();
    // The whole list goes in one message of three channels, and the second call, on an empty list,
    // sends none.
    EXPECT_EQ(m_owner.TableMessages(), (Messages{{2007, 0, 3}}));
}

} // namespace
