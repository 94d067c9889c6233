// The one place that knows every logger family.
#include "devices/manager/xhwDriverChoice.h"

#include "devices/box/xhwBoxFamilies.h"
#include "devices/box/xhwDriver.h"
#include "devices/manager/xhwLink.h"

#include "devices/identity/xhwBoxTypes.h"
#include "devices/command/xhwCommandDriver.h"
#include "devices/multi/xhwMultiDriver.h"
#include "devices/box/xhwNoBoxDriver.h"
#include "devices/serial/xhwSerialDriver.h"
#include "devices/simulated/xhwSimulatedBoxDriver.h"

#include <iterator>

namespace {

using Maker = std::unique_ptr<CxhwDriver> (*)(int boxType);

// Every instantiation has the signature of Maker, so drivers of different classes fit in one
// table. The type goes on to the constructor because several types share a class.
template <class Driver>
std::unique_ptr<CxhwDriver> Make(int boxType)
{
    return std::make_unique<Driver>(boxType);
}

// Indexed by box type.
constexpr Maker kMakers[] = {
    Make<CxhwNoBoxDriver>,        // 0 no logger
    Make<CxhwNoBoxDriver>,        // 1 unknown
    Make<CxhwSerialDriver>,       // 2
    Make<CxhwSerialDriver>,       // 3
    Make<CxhwSerialDriver>,       // 4
    Make<CxhwSerialDriver>,       // 5
    Make<CxhwSerialDriver>,       // 6
    Make<CxhwMultiDriver>,        // 7
    Make<CxhwSerialDriver>,       // 8
    Make<CxhwSerialDriver>,       // 9
    Make<CxhwCommandDriver>,      // 10
    Make<CxhwCommandDriver>,      // 11 its boot loader
    Make<CxhwCommandDriver>,      // 12
    Make<CxhwCommandDriver>,      // 13 its boot loader
    Make<CxhwSimulatedBoxDriver>, // 14
};
// Only the number of rows is checked, 15 for types 0 to 14. Two rows in the wrong order still
// compile, so a new type needs its row at its own index.
static_assert(std::size(kMakers) == BOX_TYPE_SIMULATED + 1, "a driver per box type");

// Holds no state: both calls go on to the free functions, so a box can reach them through the
// CxhwBoxFamilies interface alone.
class Families : public CxhwBoxFamilies
{
public:
    std::unique_ptr<CxhwDriver> MakeDriver(int boxType) const override
    {
        return xhwMakeDriver(boxType);
    }
    bool IsLinkOpen(CxhwBox& box, bool drain, bool slowDrain) const override
    {
        return xhwIsLinkOpen(box, drain, slowDrain);
    }
};

} // namespace

std::unique_ptr<CxhwDriver> xhwMakeDriver(int boxType)
{
    // The range test guards the lookup: -1 or 15 gets the no-logger driver instead of reading
    // outside the table, and that driver is still given the number asked for.
    if (boxType < 0 || boxType >= int(std::size(kMakers)))
        return Make<CxhwNoBoxDriver>(boxType);
    return kMakers[boxType](boxType);
}

const CxhwBoxFamilies& xhwGetFamilies()
{
    // Built on the first call and const, so every caller shares the same object.
    static const Families families;
    return families;
}
