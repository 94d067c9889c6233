/*
 * Checks which driver class serves each logger type, and what a box answers when its driver has no
 * logger operations. xhwMakeDriver turns a type number into a driver, and FamilyOf tells its
 * class. A CxhwBox picks its driver by m_info.m_hardware, so the tests select one by writing that
 * field or calling SetIdentity. The published record is tested without a box: it finds its rate
 * tables from the fields written into it.
 */
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/command/xhwCommandDriver.h"
#include "devices/box/xhwDriver.h"
#include "devices/multi/xhwMultiDriver.h"
#include "devices/box/xhwNoBoxDriver.h"
#include "devices/serial/xhwSerialDriver.h"
#include "devices/simulated/xhwSimulatedBoxDriver.h"
#include "devices/box/xutFetchFile.h"
#include "devices/box/xutBoxPublicInfo.h"
#include "devices/identity/xutRateTable.h"
#include "devices/manager/xhwDriverChoice.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

namespace {

enum Family { NoBox, Serial, Multi, Command, Simulated };

// Goes by the object's real class, not by GetType(), so a driver that reports the right number
// from the wrong class is caught.
Family FamilyOf(const CxhwDriver& driver)
{
    if (dynamic_cast<const CxhwSerialDriver*>(&driver))
        return Serial;
    if (dynamic_cast<const CxhwMultiDriver*>(&driver))
        return Multi;
    if (dynamic_cast<const CxhwCommandDriver*>(&driver))
        return Command;
    if (dynamic_cast<const CxhwSimulatedBoxDriver*>(&driver))
        return Simulated;
    // Whatever is left must be the no-box driver; without this check an unlisted class would pass
    // for NoBox.
    EXPECT_NE(dynamic_cast<const CxhwNoBoxDriver*>(&driver), nullptr);
    return NoBox;
}

} // namespace

TEST(DriverChoice, EveryTypeHasItsFamily)
{
    const struct
    {
        int type;
        Family family;
    } cases[] = {
        {-1, NoBox},
        {BOX_TYPE_NONE, NoBox},
        {BOX_TYPE_UNKNOWN, NoBox},
        {BOX_TYPE_2, Serial},
        {BOX_TYPE_3, Serial},
        {BOX_TYPE_PARDOVINE, Serial},
        {BOX_TYPE_TUNDRANE, Serial},
        {BOX_TYPE_LUMIVASTA, Serial},
        {BOX_TYPE_MIVA, Multi},
        {BOX_TYPE_ZEMBROW, Serial},
        {BOX_TYPE_CINDRALLY, Serial},
        {BOX_TYPE_KESTILON, Command},
        {BOX_TYPE_KESTILON_BOOT, Command},
        {BOX_TYPE_TUNDRANE2, Command},
        {BOX_TYPE_TUNDRANE2_BOOT, Command},
        {BOX_TYPE_SIMULATED, Simulated},
        {15, NoBox},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<CxhwDriver> driver = xhwMakeDriver(c.type);
        ASSERT_NE(driver, nullptr) << c.type;
        // The driver keeps the number it was made for even when no family knows it: 15 gives a
        // no-box driver whose GetType() is 15.
        EXPECT_EQ(driver->GetType(), c.type);
        EXPECT_EQ(FamilyOf(*driver), c.family) << c.type;
    }
}

TEST(DriverChoice, BoxFollowsItsIdentity)
{
    CxhwBox box{xhwGetFamilies()};
    EXPECT_EQ(FamilyOf(box.Driver()), NoBox);
    CxutBoxInfo info;
    info.m_hardware = BOX_TYPE_SIMULATED;
    box.SetIdentity(info);
    EXPECT_EQ(box.m_info.m_hardware, BOX_TYPE_SIMULATED);
    EXPECT_EQ(FamilyOf(box.Driver()), Simulated);
    // Written without SetIdentity, as a test or an old caller may: still in step.
    box.m_info.m_hardware = BOX_TYPE_PARDOVINE;
    // Driver() has to notice the new type by itself: its last call gave the simulated driver, and
    // SetIdentity has not run since.
    EXPECT_EQ(FamilyOf(box.Driver()), Serial);
    EXPECT_EQ(box.Driver().GetType(), BOX_TYPE_PARDOVINE);
    box.SetIdentity(CxutBoxInfo());
    EXPECT_EQ(FamilyOf(box.Driver()), NoBox);
}

// No logger, an unknown one and the boot loaders take no logger operation;
// the boot loaders keep their constants.
TEST(DriverChoice, TypesWithoutOperationsRefuseThem)
{
    const struct
    {
        int type;
        int power;
        int timingMask;
    } cases[] = {
        {BOX_TYPE_NONE, 0, 0},
        {BOX_TYPE_UNKNOWN, 0, 0},
        {BOX_TYPE_KESTILON_BOOT, 102, 15},
        {BOX_TYPE_TUNDRANE2_BOOT, 102, 1},
        {15, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CxhwBox box{xhwGetFamilies()};
        box.m_info.m_hardware = c.type;
        // Starts non-zero, so the zero expected after Poll shows that the refused calls clear the
        // readings.
        int values[CxhwBox::kInputs] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(box.StartPolling(values));
        EXPECT_FALSE(box.Poll(values));
        EXPECT_EQ(values[0], 0);
        EXPECT_FALSE(box.StopPolling());
        EXPECT_FALSE(box.StartStream(0.1));
        // A refused read must also reset its outputs. The 7 here and the true in got below would
        // otherwise reach a caller as readings that do not exist.
        int count = 7;
        EXPECT_FALSE(box.ReadStream(values, count, 20, 0, 1));
        EXPECT_EQ(count, 0);
        bool got = true;
        EXPECT_FALSE(box.StartSetupLogging());
        EXPECT_FALSE(box.ReadSetupLogging(values, got));
        EXPECT_FALSE(got);
        EXPECT_FALSE(box.StartScope());
        EXPECT_FALSE(box.CaptureScope());
        EXPECT_FALSE(box.StartTiming());
        EXPECT_FALSE(box.SetOutputs(1, true));
        int kind = 5;
        // The name, clock and pH calls refuse with 2, the stored-file header and fetch calls with
        // 4.
        EXPECT_EQ(box.WriteName("A", 0, kind), 2);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(box.SetClock(wxDateTime::Now()), 2);
        EXPECT_EQ(box.CheckClock(), 2);
        EXPECT_EQ(box.CalibratePh(0, 1.0f, 0.0f), 2);
        EXPECT_EQ(box.GetStoredFileCount(), -1);
        // Zero, not a negative mask: the file listing takes a negative one for a failed read, not
        // for a logger without files.
        EXPECT_EQ(box.GetStoredFileMask(), 0);
        CxutFetchFile file;
        EXPECT_EQ(box.ReadStoredFileHeader(0, file), 4);
        EXPECT_EQ(box.FetchFile(0), 4);
        EXPECT_EQ(box.GetPower(), c.power);
        EXPECT_EQ(box.GetPowerOf(1), 0);
        int mask = -1;
        // This call succeeds even without a logger, so the mask itself is the answer; starting
        // from -1 shows that it was written.
        EXPECT_TRUE(box.GetTimingMask(mask));
        EXPECT_EQ(mask, c.timingMask);
    }
}

TEST(DriverChoice, PublishedRatesFollowTheFamily)
{
    // The command family answers from its own tables on every one of its
    // types, boot loaders too; the others keep the published record's.
    const struct
    {
        int type;
        int count;
        int readings;
    } cases[] = {
        {BOX_TYPE_KESTILON, 9, 251},
        {BOX_TYPE_KESTILON_BOOT, 9, 251},
        {BOX_TYPE_TUNDRANE2, 9, 251},
        {BOX_TYPE_TUNDRANE2_BOOT, 9, 251},
        {BOX_TYPE_NONE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CxutBoxPublicInfo info;
        info.m_info.m_hardware = c.type;
        info.m_info.m_comIsPortUsb = true;
        CxutRateTable scope;
        info.GetScopeRates(scope);
        EXPECT_EQ(scope.m_count, c.count);
        // Row 0 is read even when the count is 0, so an empty table must hold zero readings there.
        EXPECT_EQ(scope.m_rows[0].m_readings, c.readings);
        CxutRateTable fast;
        info.GetFastRates(fast, -1, nullptr);
        EXPECT_EQ(fast.m_count, c.count);
        EXPECT_EQ(fast.m_rows[0].m_readings, c.readings);
        EXPECT_EQ(fast.m_default, c.count ? 2 : 0);
    }
}

TEST(DriverChoice, OnlyTheCommandLoggersInstallThroughTheirDriver)
{
    // Walks each integer between the two constants, so a type added between them is tested without
    // a change here.
    for (int type = BOX_TYPE_NONE; type <= BOX_TYPE_SIMULATED; ++type) {
        SCOPED_TRACE(type);
        if (xhwIsCommandFamily(type))
            continue; // its installation talks to a logger
        CxhwBox box{xhwGetFamilies()};
        // The type reaches the call only through the driver, as box keeps its default identity.
        // The temporary pointer holds the driver until the statement ends.
        EXPECT_FALSE(xhwMakeDriver(type)->InstallSystem(box));
    }
}
