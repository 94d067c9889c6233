#include "devices/identity/xhwUSBDeviceV.h"
#include "support/testBoxes.h"
#include "transport/zxUSBSimDevice.h"
#include "transport/zxUSBSimHost.h"

#include <cstdio>
#include <fnmatch.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// This machine has none of the maker's USB devices: the system's scan finds
// nothing and says nothing.
TEST(UsbSystemScan, FindsNothingAndReportsNoError)
{
    qvtest::CtestBoxes boxes;
    CxhwUSBDeviceV list;
    EXPECT_EQ(list.ScanAll(), 0);
    EXPECT_EQ(list.ScanPacketDevices(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(boxes.m_calls.empty());
}

// A scan for one kind keeps only the maker's devices of that kind.
TEST(UsbSystemScan, AKindScanKeepsItsKindOnly)
{
    CzxUSBSimHost host;
    CzxUSBHostScope scope(host);
    host.Add(std::make_shared<CzxUSBSimDevice>(0x3A7C, 0x0010));
    host.Add(std::make_shared<CzxUSBSimDevice>(0x2F1A, 0x0301));
    host.Add(std::make_shared<CzxUSBSimDevice>(0x1234, 0x5678));
    host.Add(std::make_shared<CzxUSBSimDevice>(0x3A7C, 0x0105));
    CxhwUSBDeviceV list;
    EXPECT_EQ(list.ScanAll(), 3);
    EXPECT_EQ(list.ScanPacketDevices(nullptr), 2);
    EXPECT_EQ(list.CountPacketDevices(), 2);
    ASSERT_NE(list.GetPacketDevice(1), nullptr);
    EXPECT_TRUE(list.GetPacketDevice(1)->m_itemDevice);
    EXPECT_EQ(list.ScanCommandDevices(), 1);
    EXPECT_EQ(list.ScanBootLoaders(), 0);
}

// The device rule shipped for udev: per subsystem, the vendor and product
// patterns it gives the user at the seat.
struct CtestRuleIds
{
    std::string vendor;
    std::string product;
};

const char* const kDeviceRule = QV_TEST_SOURCE_DIR "/../resources/udev/70-quorvanti.rules";

// Each rule line is read as udev reads it: comma-separated keys, each a name
// (with its attribute), an operator and a quoted value; a line that does
// not read so fails the test.
std::map<std::string, std::vector<CtestRuleIds>> ReadDeviceRule()
{
    std::map<std::string, std::vector<CtestRuleIds>> ids;
    std::ifstream file(kDeviceRule);
    EXPECT_TRUE(file.good()) << kDeviceRule;
    const std::regex key(R"re(\s*([A-Z]+)(\{([A-Za-z]+)\})?\s*(==|!=|\+=|=)\s*"([^"]*)"\s*)re");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::map<std::string, std::string> keys;
        size_t from = 0;
        while (from <= line.size()) {
            size_t comma = line.find(',', from);
            if (comma == std::string::npos)
                comma = line.size();
            std::smatch m;
            const std::string part = line.substr(from, comma - from);
            EXPECT_TRUE(std::regex_match(part, m, key)) << "not a key: '" << part << "' in " << line;
            if (!m.empty())
                keys[m[1].str() + (m[2].matched ? "{" + m[3].str() + "}" : "") + m[4].str()] = m[5];
            from = comma + 1;
        }
        EXPECT_EQ(keys["TAG+="], "uaccess") << line;
        const std::string subsystem = keys["SUBSYSTEM=="];
        // A HID node's ids are its USB device's, some parents up; the USB
        // device's are its own.
        const std::string attr = subsystem == "hidraw" ? "ATTRS" : "ATTR";
        EXPECT_TRUE(subsystem == "hidraw" || subsystem == "usb") << line;
        EXPECT_EQ(keys.size(), 4u) << line;
        ids[subsystem].push_back({keys[attr + "{idVendor}=="], keys[attr + "{idProduct}=="]});
    }
    return ids;
}

bool RuleGives(const std::vector<CtestRuleIds>& rules, int vendor, int product)
{
    char v[8];
    char p[8];
    // As sysfs writes them.
    std::snprintf(v, sizeof v, "%04x", vendor);
    std::snprintf(p, sizeof p, "%04x", product);
    for (const CtestRuleIds& rule : rules)
        if (::fnmatch(rule.vendor.c_str(), v, 0) == 0 && ::fnmatch(rule.product.c_str(), p, 0) == 0)
            return true;
    return false;
}

// The device rule gives the user at the seat every device the program takes
// for the maker's (loggers and boot loaders), as a HID node and as a USB
// device, and nothing else of those vendors; udev reads its "uaccess" only
// from a file that sorts before 73-seat-late.rules.
TEST(UsbDeviceRule, GivesTheSeatEveryIdTheProgramKnowsAndNoOther)
{
    EXPECT_LT(std::string("70-quorvanti.rules"), std::string("73-seat-late.rules"));
    const std::map<std::string, std::vector<CtestRuleIds>> ids = ReadDeviceRule();
    std::set<int> vendors;
    for (const CxhwUSBIdSpan& span : xhwUSBIdSpans())
        vendors.insert(span.m_vendorId);
    for (const auto& [subsystem, rules] : ids)
        for (const CtestRuleIds& rule : rules)
            vendors.insert(int(std::stoul(rule.vendor, nullptr, 16)));
    for (const char* subsystem : {"hidraw", "usb"}) {
        ASSERT_EQ(ids.count(subsystem), 1u) << subsystem;
        const std::vector<CtestRuleIds>& rules = ids.at(subsystem);
        int given = 0;
        for (const int vendor : vendors) {
            for (int product = 0; product <= 0xFFFF; ++product) {
                const bool known = xhwClassifyUSBDevice(vendor, product) != USB_KIND_NONE;
                EXPECT_EQ(RuleGives(rules, vendor, product), known)
                    << subsystem << " " << std::hex << vendor << ":" << product;
                given += known;
            }
        }
        EXPECT_GT(given, 0);
    }
}

} // namespace
