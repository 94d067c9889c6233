// School-lab readings saved and opened again, as the own file and as an
// export imported again: every reading reads back as the value it was, at
// the places it was shown, and a second save writes every row as the first.
// Each cell is the shortest text, at no fewer decimals than its channel
// shows, that reads back as its value.
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "core/files/docFileMemory.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct ValuesCase
{
    const char* what;
    double interval;
    int places;
    int records;
    std::function<float(int)> value;
};

void PrintTo(const ValuesCase& c, std::ostream* os)
{
    *os << c.what;
}

// A run's time column and one channel of readings.
void Fill(CdocDoc& doc, const ValuesCase& c)
{
    CdocData& data = doc.m_data;
    data.m_maxRecords = c.records;
    data.m_interval = c.interval;
    ASSERT_TRUE(data.AddFields(2));
    CdocField& time = *data.m_fields.GetAt(0);
    time.InitElapsedTime();
    time.SetTimeAxis(c.interval, (c.records - 1) * c.interval);
    CdocField& field = *data.m_fields.GetAt(1);
    field.InitManual();
    field.m_name = "Pressure";
    field.m_places = c.places;
    for (int r = 0; r < c.records; ++r)
        field.m_samples[r] = field.m_unsmoothed[r] = c.value(r);
    data.SetRecords(c.records);
}

// The time column, or the readings.
const CdocField* Channel(const CdocDoc& doc, bool time)
{
    const CdocFieldV& fields = doc.m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        if (time ? field->m_content == CONTENT_ELAPSED_TIME : field->m_name == "Pressure")
            return field;
    }
    return nullptr;
}

// The rows of a saved file: its lines after the last header line.
std::string Rows(const std::string& file)
{
    const size_t header = file.rfind("\n%%");
    return header == std::string::npos ? file : file.substr(file.find('\n', header + 1));
}

// The text a cell should have: the fewest decimals, from the places shown
// on, that read back as the value; empty for no value.
std::string Shortest(float x, int places)
{
    if (docIsNoValue(x))
        return std::string();
    char text[128];
    for (int decimals = places;; ++decimals) {
        const std::string cell(text, std::to_chars(text, text + sizeof text, double(x), std::chars_format::fixed,
                                                   decimals).ptr);
        if (std::strtof(cell.c_str(), nullptr) == x || decimals > 100)
            return cell;
    }
}

// The cells of the readings' column (the second) of a file's rows that are
// not the shortest text reading back as the reading at its places.
int LongerCells(const std::string& file, const CdocField& readings)
{
    std::istringstream rows(Rows(file));
    std::string line;
    int r = 0;
    int longer = 0;
    while (std::getline(rows, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const size_t from = line.find(',') + 1;
        const size_t to = line.find(',', from);
        const std::string cell = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (cell != Shortest(readings.m_samples[r], std::max(readings.m_places, 0)) && ++longer <= 3)
            ADD_FAILURE() << "row " << r << " written " << cell << ", the reading is "
                          << Shortest(readings.m_samples[r], std::max(readings.m_places, 0));
        ++r;
    }
    EXPECT_EQ(r, readings.GetRecordCount());
    return longer;
}

// A decimal number's own float, as a file's text gives it.
float Decimal(double units, int places)
{
    return float(units / std::pow(10.0, places));
}

class LabValues : public testing::TestWithParam<ValuesCase>
{
protected:
    LabValues() { m_res.LoadStrings(); }

    // Every reading and every time of the two documents alike, and the
    // readings shown at the same places.
    static void ExpectSame(const CdocDoc& before, const CdocDoc& after)
    {
        ASSERT_EQ(after.m_data.m_records, before.m_data.m_records);
        for (const bool time : {true, false}) {
            const CdocField* was = Channel(before, time);
            const CdocField* is = Channel(after, time);
            ASSERT_NE(was, nullptr);
            ASSERT_NE(is, nullptr);
            EXPECT_EQ(is->m_places, was->m_places) << was->m_name;
            int changed = 0;
            for (int r = 0; r < before.m_data.m_records; ++r)
                changed += is->m_samples[r] != was->m_samples[r];
            EXPECT_EQ(changed, 0) << was->m_name;
        }
        EXPECT_EQ(float(after.m_data.m_interval), float(before.m_data.m_interval));
    }

    CgumResCore m_res;
    CappOptions m_options;
};

} // namespace

TEST_P(LabValues, ReadBackAsTheyWere)
{
    const ValuesCase& c = GetParam();
    CdocDoc doc;
    Fill(doc, c);
    ASSERT_FALSE(HasFatalFailure());

    // Saved, opened, saved again.
    const std::string saved = qvtest::WriteDocBytes(doc);
    EXPECT_EQ(LongerCells(saved, *Channel(doc, false)), 0);
    CdocDoc opened;
    ASSERT_TRUE(qvtest::ReadDocBytes(opened, saved));
    ExpectSame(doc, opened);
    EXPECT_TRUE(Rows(qvtest::WriteDocBytes(opened)) == Rows(saved));

    // Exported and imported again, three times over: the import makes the
    // reading-number channel a file of its own does not hold.
    CdocDoc imported[3];
    const CdocDoc* from = &doc;
    for (CdocDoc& to : imported) {
        const std::string exported = qvtest::WriteDocBytes(const_cast<CdocDoc&>(*from), DOC_FORMAT_SID);
        EXPECT_EQ(LongerCells(exported, *Channel(doc, false)), 0);
        ASSERT_TRUE(qvtest::ReadDocBytes(to, exported));
        ExpectSame(doc, to);
        from = &to;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lab, LabValues,
    testing::Values(
        // Readings a sensor's calibration gave, near a half of the last place shown.
        ValuesCase{"temperatures near 98.955 and 73.355", 1.0, 2, 2001,
                   [](int r) { return (r % 2 ? 73.3f : 98.9f) + 0.00005f * float(r); }},
        ValuesCase{"air pressure 101.3 kPa +- 0.05 at 0.1 s", 0.1, 3, 20001,
                   [](int r) { return 101.3f + 0.05f * std::sin(float(r) * 0.37f); }},
        ValuesCase{"mass near 1000.00 g", 0.5, 2, 1001, [](int r) { return 999.95f + 0.01f * float(r % 11); }},
        // At five places they would show as zeros, which an import reads as
        // a range written at too few places.
        ValuesCase{"currents 1.0e-6 A +- 1e-8 at 7 places", 0.01, 7, 1301,
                   [](int r) { return float(1.0e-6 + 1.0e-10 * (r % 130 - 65) * 1.5); }},
        ValuesCase{"kelvin 293.33 at 25 us", 0.000025, 2, 101, [](int r) { return 293.33f + float(r % 3); }},
        // Typed or imported readings, each its decimal's own float.
        ValuesCase{"readings near 1115.5 at 3 places", 0.3, 3, 9,
                   [](int r) {
                       const double units[] = {1115232, 1115466, 1115507, 1115712, 1115831,
                                               1115718, 1115808, 1116249, 1116129};
                       return Decimal(units[r], 3);
                   }},
        ValuesCase{"mass 1000.00 g typed at 2 places", 1.0, 2, 401,
                   [](int r) { return Decimal(100000.0 + double(r % 7 - 3), 2); }},
        // A product whose float holds about a place and a half; at 0.1 s for
        // 600 s the time column is in minutes.
        ValuesCase{"temperature x mass near 293321.2 at 1 place", 0.1, 1, 6001,
                   [](int r) {
                       return float(double(Decimal(29315.0 + double(r % 40), 2)) *
                                    double(Decimal(100000.0 - double(r % 9), 2)));
                   }},
        ValuesCase{"a force crossing zero with empty cells at 2 places", 0.05, 2, 801,
                   [](int r) { return r % 5 == 2 ? DOC_NO_VALUE : Decimal(-2500.0 + 13.0 * double(r % 400), 3); }},
        // A sensor's readings through its calibration: no decimal's floats.
        ValuesCase{"sound level near 64 dB at 0 places", 0.01, 0, 601,
                   [](int r) { return 64.0f + 3.0f * std::sin(float(r) * 0.1f + 0.05f); }}),
    [](const testing::TestParamInfo<ValuesCase>& info) { return std::to_string(info.index); });
