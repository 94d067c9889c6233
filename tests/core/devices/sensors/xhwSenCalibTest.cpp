/*
 * Checks how one calibration turns a raw reading into a value, how it words its label and when two
 * calibrations count as equal. The first two tests need the fixture, because table points and
 * label words come from the files it loads; the last needs no files. Fields are set by hand on one
 * object, so each step builds on what the step before left.
 */
#include "devices/sensors/xhwSenCalib.h"
#include "devices/sensors/xhwSenFile.h"
#include "core/devices/sensors/xhwSenTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using qvtest::SensorFileTest;

TEST_F(SensorFileTest, ConvertGoesThroughTableThenGainThenOffset)
{
    ASSERT_TRUE(LoadText("%%TABLE Half\n0, 0x0000\n3.5, 0x1000\n7, 0x2000;\n"));
    CxhwSenCalib calib;
    EXPECT_EQ(calib.Convert(1234), 1234.0f); // the defaults pass the raw reading through
    EXPECT_EQ(calib.Convert(0), 0.0f);
    EXPECT_EQ(calib.Convert(XHW_NO_READING), XHW_NO_VALUE);

    calib.m_tableStart = m_db.FindTable("Half");
    calib.m_gain = 2.0f;
    calib.m_offset = -1.0f;
    // The table comes first: 0x1000 gives 3.5, and 3.5 * 2 - 1 = 6. 0x1800 lies halfway from 3.5
    // to 7, so 5.25 becomes 9.5. 0xFFFF is past the last point and holds its value, 7 * 2 - 1 =
    // 13.
    EXPECT_EQ(calib.Convert(0x1000), 6.0f);
    EXPECT_EQ(calib.Convert(0x1800), 9.5f);
    EXPECT_EQ(calib.Convert(0xFFFF), 13.0f);
    EXPECT_EQ(calib.Convert(XHW_NO_READING), XHW_NO_VALUE); // no gain or offset on it

    // A smart calibration without its definition block has no value.
    calib.m_index = 0x1000100;
    calib.m_tableStart = 0;
    EXPECT_EQ(calib.Convert(1000), XHW_NO_VALUE);
}

TEST_F(SensorFileTest, LabelsNameTheRangeAndPrefixTheCode)
{
    CxhwSenCalib calib;
    wxString label = "x";
    calib.GetLabel(label, 0, false);
    EXPECT_TRUE(label.empty()); // no sensor

    calib.m_ident = 1;
    calib.m_name = "Temp";
    calib.m_units = "K";
    calib.m_calMin = -20.0f;
    calib.m_calMax = 110.0f;
    const struct
    {
        // Places 0 and 1 both print whole numbers, while 3 prints two decimals.
        int places;
        wxString units;
        int code;
        bool prefix;
        const char* label;
    } cases[] = {
        {0, "K", 0, false, "Temp, -20 to 110 K"},
        {1, "K", 0, false, "Temp, -20 to 110 K"},
        {3, "K", 0, false, "Temp, -20.00 to 110.00 K"},
        {1, " ", 0, false, "Temp, -20 to 110"},
        {1, "", 7, true, "Standard: Temp, -20 to 110"},
        {1, "", 4, true, "Standard: Temp, -20 to 110"},
        {1, "", 23, true, "Standard: Temp, -20 to 110"},
        {1, "", 2, true, "Alternative: Temp, -20 to 110"},
        {1, "", 24, true, "Alternative: Temp, -20 to 110"},
        {1, "", 7, false, "Temp, -20 to 110"},
        {1, "", 25, true, "Temp, -20 to 110"},
        {1, "", 3, true, "Temp, -20 to 110"},
    };
    for (const auto& c : cases) {
        calib.m_places = c.places;
        calib.m_units = c.units;
        calib.GetLabel(label, c.code, c.prefix);
        EXPECT_EQ(label, c.label);
    }
    calib.m_description = "Fixed text";
    calib.GetLabel(label, 0, false);
    EXPECT_EQ(label, "Fixed text");
}

TEST(SensorCalibration, SameIgnoresDescriptionAndCapabilities)
{
    CxhwSenCalib a;
    CxhwSenCalib b;
    b.m_description = "other";
    b.m_resolution = 0.5f;
    b.m_fCanScope = false;
    b.m_fIsCounter = true;
    EXPECT_TRUE(a.IsSame(b));
    b.m_gain = 2.0f;
    EXPECT_FALSE(a.IsSame(b));
    // Copying a undoes the earlier change, so the next check differs in one field only.
    b = a;
    b.m_tableStart = 400;
    EXPECT_FALSE(a.IsSame(b));
    b = a;
    b.m_offset = std::nanf("");
    EXPECT_FALSE(b.IsSame(b)); // NaN never equals
}
