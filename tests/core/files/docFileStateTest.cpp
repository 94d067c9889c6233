/*
 * Checks that a document's state survives saving and opening. Most tests fill a document through
 * the fixture, write it to bytes in memory, read those into another document and compare fields or
 * the bytes of a second save. Others hand the reader lines built by hand, to pin down what it
 * takes, ignores or refuses. Channels get new keys on each read, so references between parts are
 * compared with the keys of the document read, not with those of the document saved.
 */
#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"
#include "files/gumFile.h"
#include "files/gumFileStreams.h"
#include "devices/sensors/xhwSenFile.h"

#include <climits>
#include <gtest/gtest.h>
#include <wx/mstream.h>

namespace {

using qvtest::ReadDocBytes;
using qvtest::WriteDocBytes;

// Holds the strings and options the documents need, and the helpers that fill, build and compare
// files. gtest makes a new fixture for each test, so nothing set in one test reaches the next.
class FileState : public testing::Test
{
protected:
    // The strings are loaded here so that they are there before a test body makes its first
    // document.
    FileState() { m_res.LoadStrings(); }

    // Reading number, elapsed time, a sensor channel, a manual channel and a
    // formula channel, with marks, notes and every part of the document set.
    void Fill(CdocDoc& doc)
    {
        // The values are picked to be hard to save: commas and quotes inside text, mixed line
        // ends, a missing reading, and numbers too large for 32 bits. The round-trip and
        // line-order tests repeat many of these values as literals, so a change here must be made
        // there too.
        CdocData& data = doc.m_data;
        // A failed ASSERT leaves this function only, and the calling test runs on with a
        // half-filled document. The macro also needs the function to return void.
        ASSERT_TRUE(data.AddFields(5));
        const int contents[] = {CONTENT_READING, CONTENT_ELAPSED_TIME, CONTENT_SENSOR, CONTENT_MANUAL,
                                CONTENT_FORMULA};
        // A name with a comma and a unit with quotes must come back unchanged. The name is the
        // last thing on its line, "Field,Name,3,Temp, inside", so its comma does not end it.
        const char* names[] = {"Reading", "Time", "Temp, inside", "Marker", "Twice"};
        const char* units[] = {"", "s", "'C", "Mark", "\"q\""};
        for (int f = 0; f < 5; ++f) {
            CdocField& field = *data.m_fields.GetAt(f);
            field.InitManual();
            field.m_content = contents[f];
            field.m_name = names[f];
            field.m_unit = units[f];
            field.m_places = 2;
            // The reading-number and elapsed-time channels are always black.
            field.m_colour = f < 2 ? CdocColour(0, 0, 0) : CdocColour(uint8_t(10 * f), 20, 255);
            // Seven digits, so a form shortened to six, such as 1.23457e+06, would not bring the
            // same number back.
            field.m_counter = 1234567;
            for (int i = 0; i < 7; ++i)
                field.SetSample(i, f == 3 && i == 4 ? DOC_NO_VALUE : float(i) * 0.25f + float(f));
        }
        CdocField& sensor = *data.m_fields.GetAt(2);
        sensor.m_socket = 1;
        sensor.m_fieldSensor.m_idCode = 17;
        sensor.m_fieldSensor.m_calib.m_name = "Temperature";
        sensor.m_fieldSensor.m_calib.m_nowMax = 55.5f;
        // Seven records, to match the samples set for rows 0 to 6 above.
        data.SetRecords(7);
        data.m_marks[1] = 1;
        data.m_marks[5] = 1;
        data.m_interval = 0.5;
        data.m_startTime = 93000;
        data.m_startDate = 20240305;
        data.m_latitude = 51.123456789012;
        // The file has one line for the title, so the line break comes back as a space. The notes
        // mix three kinds of line end and hold an empty line; they come back with plain "\n" ends
        // and one more at the end.
        doc.m_title = "Cooling\nwith a lid";
        doc.m_notes = "first\r\nsecond\rthird\n\nfifth";
        doc.m_activity = ACTIVITY_PERIODIC;
        doc.m_viewTable = true;

        // A key joins the channel's own key, its index from 0 and its pointer. References are
        // saved by that index, while the "Field" lines count from 1: "Marker" is 3 in
        // "Graph,AxisL,3" but 4 in "Field,Key,4".
        CdocFieldKey key3(data.m_fields.GetAt(3)->m_key, 3, data.m_fields.GetAt(3));
        CdocFieldKey key4(data.m_fields.GetAt(4)->m_key, 4, data.m_fields.GetAt(4));
        doc.m_graph.m_axisL = key3;
        doc.m_graph.m_points = true;
        doc.m_graph.m_font = "0;12;74;90;92;0;Sans Serif, Bold;0";
        doc.m_table.m_date = false;
        doc.m_setup.m_readings = 501;
        doc.m_setup.m_mass1S = "0.5 kg";
        // Two annotations, at x = 1.5 and 2.5; the second has a comma in its text. Add gives the
        // slot to fill, and a negative number is treated as a failure.
        for (int i = 0; i < 2; ++i) {
            const int a = doc.m_annotations.Add();
            ASSERT_GE(a, 0);
            doc.m_annotations.m_slots[size_t(a)].m_text = i ? "peak, high" : "start";
            doc.m_annotations.m_slots[size_t(a)].m_fieldY = key3;
            doc.m_annotations.m_slots[size_t(a)].m_x = 1.5f + float(i);
        }
        // The threshold is kept both as a number and as text, here with a decimal comma. In the
        // file the text comes last, "22.5,22,5", so the comma in it stays part of the text.
        CdocControlItem& rule = doc.m_control.m_rules[2];
        rule.m_enabled = true;
        rule.m_field = key3;
        rule.m_threshold = 22.5f;
        rule.m_thresholdText = "22,5";
        doc.m_scope.m_timebase = 3;
        // 4294967296 is 2 to the power 32, one more than 32 unsigned bits hold; a narrower type on
        // the way to the file or back would lose it.
        doc.m_timing.m_elapsedTimeToLastEvent = 4294967296ull;
        doc.m_timing.m_measurement[4] = 0.125;
        CdocTimer* timer = doc.m_timing.m_timers.AddTimer();
        ASSERT_NE(timer, nullptr);
        timer->m_count = 2;
        // The largest unsigned 64-bit number: read as a signed number or through a double, it
        // would not come back exactly.
        timer->m_times[1] = 18446744073709551615ull;
        doc.m_tool.m_now.m_tool = 3;
        doc.m_boxInfo.m_boxStamp = "Lab 4";
        doc.m_boxInfo.m_info.m_hardware = 7;
        doc.m_boxInfo.m_info.m_firmware = 1.02f;
        doc.m_boxInfo.m_sensors[5].m_calib.m_units = "lux";

        // The formula is "Marker" times 2, held as three tokens: channel, multiply, digit. The
        // round trip counts these tokens after the read.
        const int c = doc.m_calcs.Add(1);
        ASSERT_GE(c, 0);
        CdocCalc& calc = *doc.m_calcs.GetAt(c);
        calc.m_field = key4;
        ASSERT_TRUE(calc.AppendChannel(data.m_fields.GetAt(3)));
        ASSERT_TRUE(calc.AppendMultiply());
        ASSERT_TRUE(calc.AppendDigit(2));
        calc.m_order = 0;
        // Enough points to need several "Points" lines. Points 49, 99 and so on to 299 have no y
        // value, so gaps must survive as well as numbers.
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(doc.m_predict.AddPoint(float(i) * 0.1f, i % 50 == 49 ? DOC_NO_VALUE : float(i)));
        doc.m_predict.m_fieldX = CdocFieldKey(data.m_fields.GetAt(1)->m_key, 1, data.m_fields.GetAt(1));
    }

    // A minimal own file with the given state lines.
    static std::string Own(const std::string& state, int columns = 2)
    {
        // One record of as many columns as asked for, up to three: two columns give the row "1,2",
        // and none gives an empty row.
        std::string text = "%%Identifier,QVD\r\n%%DataSize,1," + std::to_string(columns) + "\r\n";
        // The row "1,2,3", no longer than the columns.
        const std::string row = columns >= 3 ? "1,2,3" : columns == 2 ? "1,2" : columns == 1 ? "1" : "";
        // With this line the state is read as version 12. Without it the file would count as the
        // oldest kind, and the steps for old versions would change values the tests look at.
        text += "%%Quorvanti,Doc,Version,12\r\n" + state + row + "\r\n";
        return text;
    }

    // The two files differ only on lines written but not read back: an
    // opened file is stopped, comes from a file and has fresh channel keys.
    static bool SameBut(const std::string& first, const std::string& second)
    {
        std::vector<wxString> a;
        std::vector<wxString> b;
        gumSplitLines(wxString::FromUTF8(first.data(), first.size()), a);
        gumSplitLines(wxString::FromUTF8(second.data(), second.size()), b);
        // A different number of lines returns false without a message, so callers must check the
        // result and not rely on the failures added below.
        if (a.size() != b.size())
            return false;
        const char* unread[] = {"%%Quorvanti,Doc,State,", "%%Quorvanti,Data,DataSource,", "%%Quorvanti,Field,Key,"};
        bool same = true;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            // Both lines must begin with the same one of these prefixes. A "Field,Key" line
            // against a "Doc,State" line is still a difference, since it means the order has
            // changed.
            bool allowed = false;
            for (const char* prefix : unread)
                allowed = allowed || (a[i].StartsWith(prefix) && b[i].StartsWith(prefix));
            if (!allowed) {
                // The loop goes on after a difference, so one run lists them all.
                ADD_FAILURE() << "line " << i << ": " << a[i] << " / " << b[i];
                same = false;
            }
        }
        return same;
    }

    CgumResCore m_res;
    CappOptions m_options;
};

// Written, read and written again, the file is the same byte for byte, and
// the document read holds what was saved.
TEST_F(FileState, OwnFileAndTemplateRoundTripToTheSameBytes)
{
    // Both formats must keep the whole state, the readings included: the checks below are the same
    // for a template as for an own file.
    for (int format : {DOC_FORMAT_OWN, DOC_FORMAT_TEMPLATE}) {
        CdocDoc doc;
        Fill(doc);
        const std::string first = WriteDocBytes(doc, format);
        CdocDoc back;
        ASSERT_TRUE(ReadDocBytes(back, first));
        const std::string second = WriteDocBytes(back, format);
        EXPECT_TRUE(SameBut(first, second));
        // Saved once more, the file read again is the same but for the keys.
        CdocDoc third;
        ASSERT_TRUE(ReadDocBytes(third, second));
        EXPECT_TRUE(SameBut(second, WriteDocBytes(third, format)));

        const CdocData& data = back.m_data;
        ASSERT_EQ(data.m_fields.GetCount(), 5); // "Marker" stays a channel
        EXPECT_EQ(data.m_fields.GetAt(3)->m_name, "Marker");
        EXPECT_EQ(data.m_fields.GetAt(3)->m_samples[4], DOC_NO_VALUE);
        EXPECT_EQ(data.m_fields.GetAt(2)->m_name, "Temp, inside");
        EXPECT_EQ(data.m_fields.GetAt(2)->m_content, CONTENT_SENSOR);
        EXPECT_EQ(data.m_fields.GetAt(2)->m_fieldSensor.m_idCode, 17);
        EXPECT_EQ(data.m_fields.GetAt(2)->m_fieldSensor.m_calib.m_nowMax, 55.5f);
        EXPECT_EQ(data.m_fields.GetAt(2)->m_counter, 1234567);
        EXPECT_EQ(data.m_fields.GetAt(4)->m_unit, "\"q\"");
        EXPECT_EQ(data.m_fields.GetAt(2)->m_colour, CdocColour(20, 20, 255));
        EXPECT_EQ(data.m_fields.GetAt(0)->m_colour, CdocColour(0, 0, 0));
        EXPECT_EQ(data.m_marks[1], 1);
        EXPECT_EQ(data.m_marks[5], 1);
        EXPECT_EQ(data.m_marks[2], 0);
        EXPECT_EQ(data.m_records, 7);
        EXPECT_EQ(data.m_startTime, 93000);
        EXPECT_EQ(data.m_startDate, 20240305);
        // The file holds nine decimals, 51.123456789, which is about 1.2e-11 off the value set,
        // well within the tolerance.
        EXPECT_NEAR(data.m_latitude, 51.123456789012, 1e-9);
        EXPECT_EQ(back.m_title, "Cooling with a lid");
        EXPECT_EQ(back.m_notes, "first\nsecond\nthird\n\nfifth\n");
        EXPECT_EQ(back.m_activity, ACTIVITY_PERIODIC);
        EXPECT_TRUE(back.m_viewTable);
        // The file holds just the index 3, so this shows that the axis was tied to the channel of
        // the new document.
        EXPECT_EQ(back.m_graph.GetFieldL(), data.m_fields.GetAt(3));
        EXPECT_TRUE(back.m_graph.m_points);
        EXPECT_EQ(back.m_graph.m_font, "0;12;74;90;92;0;Sans Serif, Bold;0");
        EXPECT_FALSE(back.m_table.m_date);
        EXPECT_EQ(back.m_setup.m_readings, 501);
        EXPECT_EQ(back.m_setup.m_mass1S, "0.5 kg");
        ASSERT_EQ(back.m_annotations.m_count, 2);
        EXPECT_EQ(back.m_annotations.m_slots[1].m_text, "peak, high");
        EXPECT_EQ(back.m_annotations.m_slots[1].m_x, 2.5f);
        EXPECT_TRUE(back.m_control.m_rules[2].m_enabled);
        EXPECT_EQ(back.m_control.m_rules[2].m_thresholdText, "22,5");
        EXPECT_EQ(back.m_control.m_rules[2].m_field.m_key, data.m_fields.GetAt(3)->m_key);
        EXPECT_EQ(back.m_scope.m_timebase, 3);
        EXPECT_EQ(back.m_timing.m_elapsedTimeToLastEvent, 4294967296ull);
        EXPECT_EQ(back.m_timing.m_measurement[4], 0.125);
        ASSERT_EQ(back.m_timing.m_timers.GetCount(), 1);
        EXPECT_EQ(back.m_timing.m_timers.GetAt(0)->m_times[1], 18446744073709551615ull);
        EXPECT_EQ(back.m_tool.m_now.m_tool, 3);
        EXPECT_EQ(back.m_boxInfo.m_boxStamp, "Lab 4");
        // Set as 1.02 but written as "Firmware,1", so the fraction is gone after a read.
        EXPECT_EQ(back.m_boxInfo.m_info.m_firmware, 1.0f);
        // The logger a file was recorded with is also kept apart from m_boxInfo, which may later
        // describe another logger; this checks the kept copy.
        EXPECT_EQ(back.m_fileBoxInfo.m_sensors[5].m_calib.m_units, "lux");
        ASSERT_EQ(back.m_calcs.m_count, 1);
        EXPECT_EQ(back.m_calcs.GetAt(0)->m_tokens.m_count, 3);
        EXPECT_EQ(back.m_calcs.GetAt(0)->m_field.m_key, data.m_fields.GetAt(4)->m_key);
        ASSERT_EQ(back.m_predict.m_count, 300);
        EXPECT_EQ(back.m_predict.m_y[49], DOC_NO_VALUE);
        EXPECT_EQ(back.m_predict.m_x[299], 29.9f);
        EXPECT_EQ(back.m_predict.m_fieldX.m_key, data.m_fields.GetAt(1)->m_key);
        EXPECT_EQ(back.m_state, DOC_STATE_STOPPED);
    }
}

// Pins the text of chosen lines and the order of the groups. Entries that end in a comma fix just
// the start of a line, and those holding "\r\n" in the middle also require that the second line
// follows the first directly.
TEST_F(FileState, StateLinesHaveTheirFormsAndOrder)
{
    CdocDoc doc;
    Fill(doc);
    const std::string bytes = WriteDocBytes(doc);
    const char* inOrder[] = {
        "%%Quorvanti,Doc,Platform,2\r\n",
        "%%Quorvanti,Doc,Title,Cooling with a lid\r\n",
        "%%Quorvanti,Data,Interval,0.5\r\n",
        "%%Quorvanti,Data,Latitude,51.123456789\r\n",
        "%%Quorvanti,Field,Key,1,",
        "%%Quorvanti,Field,Counter,1,1234567\r\n",
        "%%Quorvanti,Field,Colour,1,0,0,0\r\n",
        "%%Quorvanti,Field,Name,3,Temp, inside\r\n",
        "%%Quorvanti,Field,Colour,3,20,20,255\r\n",
        "%%Quorvanti,FieldSensor,UserEnable,3,0\r\n%%Quorvanti,FieldCalib,Index,3,",
        "%%Quorvanti,FieldSensor,TPIcon,3,\r\n%%Quorvanti,Field,Key,4,",
        "%%Quorvanti,Graph,AxisL,3\r\n",
        "%%Quorvanti,Table,Date,0\r\n",
        "%%Quorvanti,Setup,TriggeredCalibIdx,",
        "%%Quorvanti,TriggeredSenCalib,Index,0,",
        "%%Quorvanti,Setup,BarsTotal,",
        "%%Quorvanti,Annotation,0,-1,3,1.5,",
        "%%Quorvanti,Annotation,1,-1,3,2.5,",
        "%%Quorvanti,Control,2,1,0,3,1,22.5,22,5\r\n",
        "%%Quorvanti,Control,5,",
        "%%Quorvanti,Scope,Timebase,3\r\n",
        "%%Quorvanti,Timing,ElapsedTimeToLastEvent,4294967296\r\n",
        "%%Quorvanti,Timing,CardCount,5,0\r\n%%Quorvanti,TimerV,Timer,",
        "%%Quorvanti,ToolNow,Tool,3\r\n",
        "%%Quorvanti,ToolWas,Tool,",
        "%%Quorvanti,BoxPublicInfo,BoxStamp,Lab 4\r\n",
        "%%Quorvanti,BoxInfo,Firmware,1\r\n",
        "%%Quorvanti,Sensor,Enable,0,",
        "%%Quorvanti,Calib,fIsControl,5,",
        "%%Quorvanti,Calculate,0,0,4,",
        "%%Quorvanti,Predict,FieldX,1\r\n",
        "%%Quorvanti,Predict,Points,0,0,0.1,1,",
    };
    // Each search begins where the last match began, so a line that stands only before that place
    // is not found and the test fails.
    size_t at = 0;
    for (const char* line : inOrder) {
        const size_t found = bytes.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
    EXPECT_EQ(bytes.find(",SensorV,"), std::string::npos);
    // Several "Points" lines, each 500 characters or more but the last.
    size_t lines = 0;
    for (size_t p = bytes.find("Predict,Points,"); p != std::string::npos; p = bytes.find("Predict,Points,", p + 1)) {
        // The 15 taken off below is the length of "Predict,Points,", so the 500 characters are
        // counted from the first value. The last line has no next one and may be shorter.
        const size_t end = bytes.find("\r\n", p);
        const size_t next = bytes.find("Predict,Points,", end);
        if (next != std::string::npos) {
            EXPECT_GE(end - p - 15, 500u);
        }
        ++lines;
    }
    EXPECT_GT(lines, 2u);
}

// Whole numbers come out as printf writes them, at the ends of the range too.
TEST(StateText, WholeNumbersAsPrintfWritesThem)
{
    // LLONG_MIN is the case to watch: its positive counterpart does not fit a long long, so a
    // conversion that first negates the number would overflow.
    for (long long n : {0LL, -1LL, 7LL, 4294967296LL, LLONG_MIN, LLONG_MAX})
        EXPECT_EQ(docWholeText(n), wxString::Format("%lld", n)) << n;
}

// Each line stands alone: bad values and numbers out of range change nothing,
// and the file still opens.
TEST_F(FileState, BadStateLinesChangeNothing)
{
    // Good lines stand among the bad ones to show that reading goes on after a bad one. The first
    // is good despite its lower case, and its title keeps the comma. With two channels, "Field"
    // numbers 0 and 3 are out of range, and "2x" and "1e6" are not plain whole numbers.
    const std::string state = "%%quorvanti,doc,title,a, b\r\n"
                              "%%Quorvanti,Doc,Activity,2x\r\n"
                              "%%Quorvanti,Unknown,Key,1\r\n"
                              "%%Quorvanti,SensorV,Enable,0,1\r\n"
                              "%%Quorvanti,Field,Name,0,zero\r\n"
                              "%%Quorvanti,Field,Name,3,three\r\n"
                              "%%Quorvanti,Field,Name,2,two\r\n"
                              "%%Quorvanti,Field,Places,2,9\r\n"
                              "%%Quorvanti,Field,Counter,2,1e6\r\n"
                              "%%Quorvanti,Control,6,1,0,0,1,5,x\r\n"
                              "%%Quorvanti,Control,1,1,0,7,1,5,a,b\r\n"
                              "%%Quorvanti,Sensor,IdCode,6,5\r\n"
                              "%%Quorvanti,BoxInfo,MaxSensors,7\r\n"
                              "%%Quorvanti,Setup,Readings,50\r\n"
                              "%%Quorvanti,Setup,Setup,9\r\n"
                              "%%Quorvanti,Data,Records,99999\r\n"
                              "%%Quorvanti,Data,Records,1\r\n"
                              "%%Quorvanti,Graph,AxisL,5\r\n"
                              "%%Quorvanti,Calculate,0,0,1,0,2,9,0,A,4,-1,/\r\n"
                              "%%Quorvanti,Predict,Points,1,2,3\r\n"
                              "%%Quorvanti,TimerV,Timer,1,2\r\n"
                              "%%Quorvanti,Timing,Delta,3,1\r\n"
                              "%%Quorvanti,Timing,Delta,2,-5\r\n";
    CdocDoc doc;
    // Copied before the read, so that the refused setup lines can be compared with the values a
    // new document starts with.
    const CxhwSetup fresh = doc.m_setup;
    ASSERT_TRUE(ReadDocBytes(doc, Own(state)));
    EXPECT_EQ(doc.m_title, "a, b");
    EXPECT_EQ(doc.m_activity, ACTIVITY_AUTOLOG);
    ASSERT_EQ(doc.m_data.m_fields.GetCount(), 2);
    EXPECT_EQ(doc.m_data.m_fields.GetAt(1)->m_name, "two");
    EXPECT_EQ(doc.m_data.m_fields.GetAt(0)->m_name, "");
    EXPECT_LE(doc.m_data.m_fields.GetAt(1)->m_places, 5);
    // Rule 1 is taken even though it names channel 7, which this file does not have: its switch
    // and text are kept and just its channel is left empty.
    EXPECT_TRUE(doc.m_control.m_rules[1].m_enabled);
    EXPECT_EQ(doc.m_control.m_rules[1].m_thresholdText, "a,b");
    EXPECT_TRUE(doc.m_control.m_rules[1].m_field.IsEmpty());
    EXPECT_EQ(doc.m_boxInfo.m_info.m_maxSensors, CxutBoxInfo().m_maxSensors);
    EXPECT_EQ(doc.m_setup.m_readings, fresh.m_readings);
    EXPECT_EQ(doc.m_setup.m_setup, fresh.m_setup);
    EXPECT_EQ(doc.m_data.m_records, 1);
    EXPECT_TRUE(doc.m_graph.m_axisL.IsEmpty());
    EXPECT_EQ(doc.m_calcs.m_count, 0); // "A /" does not parse
    // "1,2,3" gives the point (1, 2); the 3 has no partner and is dropped.
    ASSERT_EQ(doc.m_predict.m_count, 1);
    EXPECT_EQ(doc.m_timing.m_timers.GetCount(), 0);
    // Index 3 is refused, index 2 is taken, and a negative time is allowed.
    EXPECT_EQ(doc.m_timing.m_delta[2], -5.0);
}

// The colour scheme number comes back as it was written, whatever it is.
TEST_F(FileState, ColourSchemeKeepsItsNumber)
{
    // 7 and -3 are here because the number is not limited to a known set: it must not be clamped
    // or replaced by a default.
    for (int scheme : {0, 1, 2, 7, -3}) {
        CdocDoc doc;
        Fill(doc);
        doc.m_colours = scheme;
        const std::string bytes = WriteDocBytes(doc);
        EXPECT_NE(bytes.find("%%Quorvanti,Doc,Colours," + std::to_string(scheme) + "\r\n"), std::string::npos);
        CdocDoc back;
        ASSERT_TRUE(ReadDocBytes(back, bytes));
        EXPECT_EQ(back.m_colours, scheme);
        EXPECT_TRUE(SameBut(bytes, WriteDocBytes(back)));
    }
}

// A file without a version is the oldest: every old-version step applies.
TEST_F(FileState, OldVersionsAreBroughtUpToDate)
{
    const std::string text = "%%Identifier,QVD\r\n%%DataSize,1,1\r\n"
                             "%%Quorvanti,Doc,Colours,1\r\n"
                             "%%Quorvanti,Field,Show,1,0\r\n"
                             "%%Quorvanti,Field,Counter,1,5\r\n"
                             "%%Quorvanti,FieldSensor,IdCode,0,44\r\n"
                             "%%Quorvanti,BoxInfo,Hardware,6\r\n"
                             "%%Quorvanti,Data,Interval,0\r\n"
                             "1\r\n";
    CdocDoc doc;
    ASSERT_TRUE(ReadDocBytes(doc, text));
    EXPECT_EQ(doc.m_fileVersion, 0);
    // The file says 1. This holds for the oldest files; a document saved now with scheme 1 gets
    // its 1 back, as the test above shows.
    EXPECT_EQ(doc.m_colours, 0);
    const CdocField& field = *doc.m_data.m_fields.GetAt(0);
    EXPECT_FALSE(field.m_fieldEnable);
    // The 5 in the file is not kept; this value takes its place.
    EXPECT_EQ(field.m_counter, 131072);
    // No line in the file sets this; it is turned on for old files.
    EXPECT_TRUE(field.m_manualLogOverNull);
    EXPECT_EQ(field.m_fieldSensor.m_idCode, 44); // numbered from 0 before version 8
    EXPECT_EQ(doc.m_boxInfo.m_boxTimingMask, 63);
    EXPECT_DOUBLE_EQ(doc.m_data.m_logPeriod, 0.1);
}

// Reads the same document in two encodings and counts its lists. Reading adds to annotations,
// formulas, points and timers, so if a file were gone through twice, as when a second encoding is
// tried, without starting afresh, the counts would come out too high.
TEST_F(FileState, EveryPieceOfAWholeFileIsReadOnce)
{
    CdocDoc doc;
    Fill(doc);
    doc.m_notes = wxString::FromUTF8("20 °C, calm");
    const std::string utf8 = WriteDocBytes(doc);
    // The same file in ISO-8859-1: one byte for the degree sign.
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    // The degree sign is the bytes C2 B0 in UTF-8 and the single byte B0 here. B0 on its own is
    // not valid UTF-8, so the reader cannot take this file for UTF-8.
    const wxCharBuffer latin = text.mb_str(wxConvISO8859_1);
    const std::string eightBit(latin.data(), latin.length());
    // Makes sure that the two rounds below really read different bytes.
    ASSERT_NE(eightBit, utf8);
    for (const std::string& bytes : {utf8, eightBit}) {
        CdocDoc back;
        ASSERT_TRUE(ReadDocBytes(back, bytes));
        EXPECT_EQ(back.m_notes, wxString::FromUTF8("20 °C, calm\n"));
        EXPECT_EQ(back.m_annotations.m_count, 2);
        EXPECT_EQ(back.m_calcs.m_count, 1);
        EXPECT_EQ(back.m_predict.m_count, 300);
        EXPECT_EQ(back.m_timing.m_timers.GetCount(), 1);
    }
}

// The same vector serves all three calls without being cleared, so the test also shows that a
// split replaces what the vector held.
TEST_F(FileState, LinesSplitAtEveryLineEnd)
{
    std::vector<wxString> lines;
    gumSplitLines("a\nb\r\nc\rd", lines);
    EXPECT_EQ(lines, (std::vector<wxString>{"a", "b", "c", "d"}));
    // The lone "\r" ends "a", and the "\r\n" after it ends an empty line. Nothing follows the last
    // line end, so there is no third line.
    gumSplitLines("a\r\r\n", lines);
    EXPECT_EQ(lines, (std::vector<wxString>{"a", ""}));
    // Empty text gives no lines at all, not one empty line.
    gumSplitLines("", lines);
    EXPECT_TRUE(lines.empty());
}

// An opened file saved again keeps the logger it was recorded with, even when
// another logger is connected now; an overlong line refuses the file and
// leaves the document as it was.
TEST_F(FileState, RecordedLoggerStaysAndOverlongLinesAreRefused)
{
    CdocDoc doc;
    Fill(doc);
    CdocDoc back;
    ASSERT_TRUE(ReadDocBytes(back, WriteDocBytes(doc)));
    // Stands for another logger being connected after the file was opened; the save must still
    // write "Lab 4".
    back.m_boxInfo.m_boxStamp = "Connected now";
    const std::string again = WriteDocBytes(back);
    EXPECT_NE(again.find("%%Quorvanti,BoxPublicInfo,BoxStamp,Lab 4\r\n"), std::string::npos);

    // Two million characters, well past the longest line a file may have. The lines before it are
    // good, so the reader has already taken some of the file when it meets this one.
    const std::string longLine = "%%Identifier,QVD\r\n%%DataSize,1,1\r\n%%Title," + std::string(2000000, 'x') + "\r\n1\r\n";
    EXPECT_FALSE(ReadDocBytes(back, longLine));
    // The document still holds what the earlier read gave it: neither the single record nor the
    // title of the refused file may show.
    EXPECT_EQ(back.m_data.m_records, 7);
    EXPECT_EQ(back.m_title, "Cooling with a lid");
}

// With a sensor database, a classic ident it does not hold is not taken.
TEST_F(FileState, SensorIdentsMustBeInTheDatabase)
{
    CxhwSenFile senFile;
    senFile.Load(); // the shipped database
    // The known ident below is taken from the first sensor, so an empty database leaves nothing to
    // test.
    if (senFile.GetSensorCount() == 0)
        GTEST_SKIP() << "no sensors in the test database";
    const int known = senFile.GetSensor(0).m_ident;
    // Counts up from 1 until the search finds no sensor: with idents 1, 2 and 3 in the database it
    // would stop at 4.
    int unknown = 1;
    while (senFile.FindNext(unknown, -1, true, false, false, false) >= 0)
        ++unknown;
    CdocDoc doc;
    ASSERT_TRUE(ReadDocBytes(doc, Own("%%Quorvanti,Sensor,IdCode,1," + std::to_string(known) + "\r\n"
                              "%%Quorvanti,Sensor,IdCode,2," + std::to_string(unknown) + "\r\n")));
    EXPECT_EQ(doc.m_boxInfo.m_sensors[1].m_idCode, known);
    // The refused ident leaves the socket at 0, while the line before it, with a known ident, is
    // taken: one bad line does not cost the others.
    EXPECT_EQ(doc.m_boxInfo.m_sensors[2].m_idCode, 0);
}

} // namespace
