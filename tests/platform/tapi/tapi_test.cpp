#include "PhoneTree.h"

#include "VexuPlatform.h"
#include "tapi.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every call leaves its name and result in the trace, but a process that asks
// thousands of times (a JAD with many certificate chains did) must not make
// each call read and write an ever longer state file: the last calls are kept.
TEST(TelephonyTrace, KeepsTheLastCallsOnly)
{
    PhoneTree tree;
    tree.setState("tapi", "networkTime", "2026-12-19 12:00:00");
    tree.setState("tapi", "traceCalls", true);
    TAPI_NETWORK_TIME_T time {};
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(TAPI_NETWORK_GetNetworkTime(&time), 0);
    char imei[TAPI_IMEI_BUFFER_SIZE];
    TAPI_ACCE_GetImei(imei);
    const QString trace = VexuPlatform::state("tapi", "trace").toString();
    QStringList calls = trace.split(',');
    ASSERT_EQ(calls.takeLast(), QString()) << "each call ends in a comma";
    EXPECT_EQ(calls.size(), 64);
    EXPECT_EQ(calls.last(), QString("GetImei=0"));
    EXPECT_EQ(calls.count("NetworkTime=0"), 63);
    EXPECT_EQ(time.year, 2026);
}

}  // namespace
