/*
 * Pins what the logger code answers for a hardware type number: the firmware from which a feature
 * exists, fixed figures such as file slots, timing tick and power, and the name shown to the user.
 * The tests ask plain functions that take a type, functions that take a CxutBoxInfo, and a CxhwBox
 * whose m_info.m_hardware is set by hand. Tables hold the expected values, and their loops stream
 * the type into the message so that a failing row can be found. Numbers such as 15 and negative
 * types are tried too and must give the fallback answers.
 */
#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/multi/xhwMivaDriver.h"
#include "devices/identity/xutBoxInfo.h"
#include "common/gumStringIds.h"
#include "devices/manager/xhwDriverChoice.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

// Each row holds two versions 0.01 apart: the feature must be off at the first and on at the
// second, so Tundrane gets feature 14 at 1.08 but not at 1.07.
TEST(FeatureTable, FirmwareBoundaries)
{
    struct Case
    {
        int type;
        int feature;
        float below;
        float from;
    } cases[] = {
        {BOX_TYPE_ZEMBROW, 22, 1.01f, 1.02f},  {BOX_TYPE_ZEMBROW, 23, 1.01f, 1.02f},
        {BOX_TYPE_ZEMBROW, 24, 1.01f, 1.02f},  {BOX_TYPE_TUNDRANE, 14, 1.07f, 1.08f},
        {BOX_TYPE_TUNDRANE, 24, 1.08f, 1.09f},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(xhwIsFeatureSupported(c.feature, c.type, c.below)) << c.type << "/" << c.feature;
        EXPECT_TRUE(xhwIsFeatureSupported(c.feature, c.type, c.from)) << c.type << "/" << c.feature;
        // The version a logger reports as text may come back a hair below.
        EXPECT_TRUE(xhwIsFeatureSupported(c.feature, c.type, c.from - 1e-6f));
    }
}

TEST(FeatureTable, TypesAndFeaturesWithoutTable)
{
    // 9.0 is the answer for a type or feature without an entry. The types include -1, so the
    // lookup has to check its range before it indexes a table.
    for (int type : {int(BOX_TYPE_UNKNOWN), int(BOX_TYPE_KESTILON_BOOT), int(BOX_TYPE_TUNDRANE2_BOOT), 15, -1})
        for (int feature : {1, 6, 22, 107, 215})
            EXPECT_FLOAT_EQ(xhwGetFeatureVersion(type, feature), 9.0f) << type << "/" << feature;
    for (int feature : {0, 106, 108, 110, 202, 212, 214, 216})
        EXPECT_FLOAT_EQ(xhwGetFeatureVersion(BOX_TYPE_ZEMBROW, feature), 9.0f) << feature;
    EXPECT_FLOAT_EQ(xhwGetFeatureVersion(BOX_TYPE_SIMULATED, 11), 0.0f);
    // Even when asked at 9.0, the version that stands for a missing entry, the answer for no box
    // must still be no.
    EXPECT_FALSE(xhwIsFeatureSupported(6, BOX_TYPE_NONE, 9.0f));
    EXPECT_TRUE(xhwIsFeatureSupported(999, BOX_TYPE_MIVA, 0.0f)); // no identity to ask
    EXPECT_FALSE(xhwIsFeatureSupported(1, BOX_TYPE_TUNDRANE, 5.0f));
}

TEST(FeatureTable, MivaAsksItsOptionFlag)
{
    CxutBoxInfo miva;
    miva.m_hardware = BOX_TYPE_MIVA;
    // Before the option flag is set, feature 6 is there but 22 and 5 are not; the flag brings 22
    // and 23. xhwIsFeatureSupported is not given the flag, so a Miva question that depends on it
    // has to go through xutHasFeature.
    EXPECT_TRUE(xutHasFeature(6, miva));
    EXPECT_FALSE(xutHasFeature(22, miva));
    EXPECT_FALSE(xutHasFeature(5, miva));
    miva.m_mivaOption = 1;
    EXPECT_TRUE(xutHasFeature(22, miva));
    EXPECT_TRUE(xutHasFeature(23, miva));
    CxutBoxInfo none;
    EXPECT_FALSE(xutHasFeature(6, none));
}

TEST(BoxConstants, PerType)
{
    struct Case
    {
        int type;
        int slots;
        bool nameStamp;
        double tickUs;
        // With -1 the loop skips the power comparison for that row.
        int power;
        int inputs;
        // One bit per input: 63 covers six inputs, and 1 only the first, as for Tundrane 2 in
        // spite of its four inputs.
        int timingMask;
    } cases[] = {
        {0, 0, true, 32, 0, 3, 0},
        {BOX_TYPE_UNKNOWN, 0, false, 32, 0, 3, 0},
        {BOX_TYPE_3, 0, false, 32, -1, 3, 7},
        {BOX_TYPE_PARDOVINE, 4, false, 32.11838, -1, 3, 7},
        {BOX_TYPE_LUMIVASTA, 127, false, 1, -1, 6, 63},
        {BOX_TYPE_CINDRALLY, 0, false, 32, 103, 3, 0},
        {BOX_TYPE_KESTILON, 8, true, 1.0 / 3.0, 103, 4, 15},
        {BOX_TYPE_KESTILON_BOOT, 0, false, 1.0 / 3.0, 102, 4, 15},
        {BOX_TYPE_TUNDRANE2, 8, true, 1.0 / 3.0, 103, 4, 1},
        {BOX_TYPE_SIMULATED, 4, false, 32, 60, 4, 15},
        {15, 0, false, 32, 0, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xhwGetStoredFileSlots(c.type), c.slots) << c.type;
        EXPECT_EQ(xhwUsesNameStamp(c.type), c.nameStamp) << c.type;
        EXPECT_DOUBLE_EQ(xhwGetTimingTickMicroseconds(c.type), c.tickUs) << c.type;
        // A new box for each row keeps anything one type leaves behind from reaching the next.
        CxhwBox box{xhwGetFamilies()};
        box.m_info.m_hardware = c.type;
        if (c.power >= 0) { // else read from the logger
            EXPECT_EQ(box.GetPower(), c.power) << c.type;
        }
        EXPECT_EQ(box.GetInputCount(), c.inputs) << c.type;
        // No row expects -5, so a GetTimingMask that returns true without storing a value fails
        // the comparison.
        int mask = -5;
        if (c.type != BOX_TYPE_CINDRALLY) { // its mask is read from the logger
            EXPECT_TRUE(box.GetTimingMask(mask)) << c.type;
            EXPECT_EQ(mask, c.timingMask) << c.type;
        }
    }
    CxhwBox boot{xhwGetFamilies()};
    boot.m_info.m_hardware = BOX_TYPE_KESTILON_BOOT;
    // GetPower gives 102 for this type in the table above while GetPowerOf(1) gives 0, so one
    // cannot stand in for the other.
    EXPECT_EQ(boot.GetPowerOf(1), 0);
    boot.m_info.m_hardware = BOX_TYPE_SIMULATED;
    EXPECT_EQ(boot.GetPowerOf(1), 60);
    EXPECT_EQ(boot.GetPowerOf(2), 0);
}

TEST(BoxConstants, TimingInputsNeedFeature6AndSensorsThatTime)
{
    CxutBoxInfo info;
    CxhwSensorV sensors;
    // All six sensors start out able to time, so a bit missing below comes from the type, the
    // sensor count, the mask or a change made further down.
    for (int i = 0; i < 6; ++i) {
        sensors[i].m_idCode = 17;
        sensors[i].m_idType = sensors[i].m_calType = 0x83; // a second-bank gate
    }
    info.m_hardware = BOX_TYPE_KESTILON_BOOT; // feature 6 never
    EXPECT_EQ(xhwGetTimingIdentify(info, sensors, 15), 0);
    info.m_hardware = BOX_TYPE_PARDOVINE;
    info.m_maxSensors = 3;
    // Three sensors give bits 0 to 2, which is 7, although the mask passed is 1.
    EXPECT_EQ(xhwGetTimingIdentify(info, sensors, 1), 7); // no feature 15: mask unused
    sensors[1].m_enable = false;
    sensors[2].m_idCode = 0;
    // Input 1 is disabled and input 2 has code 0, which leaves bit 0 alone.
    EXPECT_EQ(xhwGetTimingIdentify(info, sensors, 7), 1);
    info.m_hardware = BOX_TYPE_TUNDRANE; // feature 15: the mask limits
    sensors[1].m_enable = true;
    // Inputs 0 and 1 can time again: mask 1 keeps bit 0, mask 3 keeps both.
    EXPECT_EQ(xhwGetTimingIdentify(info, sensors, 1), 1);
    EXPECT_EQ(xhwGetTimingIdentify(info, sensors, 3), 3);
}

TEST(BoxConstants, OutputDevicesAndSimulatedOutputs)
{
    CxhwBox box{xhwGetFamilies()};
    box.m_info.m_hardware = BOX_TYPE_PARDOVINE; // feature 4, three inputs
    for (int i = 0; i < 6; ++i)
        box.m_sensors[i].m_idCode = 136;
    box.m_sensors[1].m_enable = false;
    // Inputs 0 and 2 give 1 + 4 = 5: input 1 is disabled, and entries 3 to 5 lie beyond the three
    // inputs.
    EXPECT_EQ(box.GetOutputDeviceMask(), 5);
    box.m_info.m_hardware = BOX_TYPE_2; // no feature 4
    EXPECT_EQ(box.GetOutputDeviceMask(), 0);

    box.m_info.m_hardware = BOX_TYPE_SIMULATED;
    // For a simulated box the mask ends up in m_lastSentOutputs, where the test can read it back.
    EXPECT_TRUE(box.SetOutputs(5, false));
    EXPECT_EQ(box.m_run.m_lastSentOutputs, 5);
    box.m_run.m_lastSentOutputs = 9; // pretend the mask went out differently
    EXPECT_TRUE(box.SetOutputs(9, false)); // the same mask: nothing stored
    EXPECT_EQ(box.m_run.m_lastSentOutputs, 9);
    box.SwitchOutputsOff();
    EXPECT_EQ(box.m_run.m_lastSentOutputs, 0);
    box.m_info.m_hardware = BOX_TYPE_NONE;
    EXPECT_FALSE(box.SetOutputs(1, true));
}

TEST(BoxConstants, InputColours)
{
    EXPECT_EQ(xhwGetInputColourIndex(BOX_TYPE_KESTILON, 5, 6), 37);
    EXPECT_EQ(xhwGetInputColourIndex(BOX_TYPE_LUMIVASTA, 5, 0), 56);
    EXPECT_EQ(xhwGetInputColourIndex(BOX_TYPE_MIVA, 6, 3), 46);
    EXPECT_EQ(xhwGetInputColourIndex(BOX_TYPE_CINDRALLY, 2, 1), 51);
    EXPECT_EQ(xhwGetInputColourIndex(BOX_TYPE_3, 4, 0), 36);
    EXPECT_EQ(xhwGetInputColourIndex(BOX_TYPE_3, -1, -1), 42); // never out of the table
    CxhwBox box{xhwGetFamilies()};
    box.m_info.m_hardware = BOX_TYPE_KESTILON; // its own type: the four-input table
    EXPECT_EQ(box.GetInputColourIndex(BOX_TYPE_KESTILON, 3, 0), 48);
    // Asked about a type other than its own, the box gives a different index for the same input.
    EXPECT_EQ(box.GetInputColourIndex(BOX_TYPE_SIMULATED, 3, 0), 44);
}

TEST(BoxConstants, DisplayNames)
{
    CxutBoxInfo info;
    info.m_hardware = BOX_TYPE_PARDOVINE;
    info.m_model = "1000";
    info.m_firmware = 2.05f;
    wxString name;
    // The second argument picks the parts of the name: 0 and 1 show the version, while 2 drops it
    // and the control interface note but keeps "(or compatible)".
    xhwGetBoxName(name, 0, info);
    EXPECT_EQ(name, gumGetString(STR_LOGGER_PARDOVINE) + " 1000 " + _("version") + " 2.05");

    info.m_varnok = true;
    info.m_compatible = true;
    xhwGetBoxName(name, 1, info);
    EXPECT_EQ(name, gumGetString(STR_LOGGER_PARDOVINE) + " 1000 " + _("(or compatible)") + " " + _("version")
                        + " 2.05" + _(", plus control interface"));
    xhwGetBoxName(name, 2, info);
    EXPECT_EQ(name, gumGetString(STR_LOGGER_PARDOVINE) + " 1000 " + _("(or compatible)"));

    CxutBoxInfo miva;
    miva.m_hardware = BOX_TYPE_MIVA;
    miva.m_firmware = 1.05f;
    miva.m_mivaNewShort = true;
    xhwGetBoxName(name, 0, miva); // no common version: shown without one
    EXPECT_EQ(name, _("Miva"));
    // The common version is the shown number times 100, so 112 reads 1.12; the firmware value 1.05
    // does not appear in the name.
    miva.m_commonVersion = 112;
    xhwGetBoxName(name, 0, miva);
    EXPECT_EQ(name, _("Miva") + " " + _("version") + " 1.12");

    CxutBoxInfo kestilon;
    kestilon.m_hardware = BOX_TYPE_TUNDRANE2_BOOT;
    kestilon.m_firmware = 1.0f;
    xhwGetBoxName(name, 0, kestilon);
    EXPECT_EQ(name, _("Tundrane 2 Bootloader") + " " + _("version") + " 1.00");
}

TEST(BoxConstants, NamesByType)
{
    const struct
    {
        int type;
        wxString name;
    } cases[] = {
        {BOX_TYPE_NONE, gumGetString(16)},       {BOX_TYPE_2, gumGetString(11)},
        {BOX_TYPE_3, gumGetString(12)},          {BOX_TYPE_TUNDRANE, gumGetString(15)},
        {BOX_TYPE_MIVA, gumGetString(20)},       {BOX_TYPE_CINDRALLY, gumGetString(23)},
        {BOX_TYPE_KESTILON, _("Kestilon")},      {BOX_TYPE_KESTILON_BOOT, _("Kestilon Bootloader")},
        {BOX_TYPE_TUNDRANE2, _("Tundrane 2")},   {BOX_TYPE_SIMULATED, gumGetString(10)},
        {15, gumGetString(16)},                  {-3, gumGetString(16)},
    };
    for (const auto& c : cases) {
        CxutBoxInfo info;
        info.m_hardware = c.type;
        wxString name;
        // Without a model, form 2 is the bare name. Types 15 and -3 share string 16 with
        // BOX_TYPE_NONE.
        xhwGetBoxName(name, 2, info);
        EXPECT_EQ(name, c.name) << c.type;
    }
}
