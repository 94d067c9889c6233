#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "support/testBoxes.h"

#include <gtest/gtest.h>
#include <map>

namespace {

struct CnamedEntry
{
    const char* name;
    int number;
    const char* text;
};

const CnamedEntry kNamed[] = {
#define NAMED_ENTRY(name, number, text) {#name, number, text},
    GUM_STRING_IDS(NAMED_ENTRY)
#undef NAMED_ENTRY
};

} // namespace

// A name whose entry left the shipped table, or whose entry now says
// something else, would show the user an empty or a wrong text.
TEST(StringIds, NameEntriesOfTheShippedTable)
{
    ::setenv("QUORVANTI_RESOURCES_DIR", QV_TEST_RESOURCES_DIR, 1);
    qvtest::CtestBoxes boxes;
    CgumResCore res;
    ASSERT_TRUE(res.LoadStrings());

    std::map<int, const char*> names;
    for (const CnamedEntry& entry : kNamed) {
        SCOPED_TRACE(entry.name);
        const auto [other, first] = names.emplace(entry.number, entry.name);
        EXPECT_TRUE(first) << "entry " << entry.number << " also named " << other->second;
        ASSERT_GT(entry.number, 0);
        ASSERT_LT(entry.number, CgumResCore::kStringCount);
        ASSERT_NE(entry.text[0], '\0');
        const wxString& text = res.GetString(entry.number);
        EXPECT_TRUE(text.StartsWith(wxString::FromAscii(entry.text)))
            << "entry " << entry.number << " reads \"" << text.utf8_string() << "\"";
    }
    EXPECT_TRUE(boxes.m_calls.empty());
}
