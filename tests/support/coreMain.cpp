#include "support/testAsserts.h"
#include "support/testEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <wx/init.h>

int main(int argc, char** argv)
{
    // A test stopped at its time limit then shows the failures it had come to.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qvtest::IsolateEnvironment();
    testing::InitGoogleTest(&argc, argv);
    // The tests the build runs apart (those that need the superuser) are
    // left out of the shards.
    const char* apart = std::getenv("QV_TESTS_APART");
    if (apart && *apart) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += filter.find('-') == std::string::npos ? "-" : ":";
        GTEST_FLAG_SET(filter, filter + apart);
    }
    qvtest::FailTestsOnAssert();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 2;
    return RUN_ALL_TESTS();
}
