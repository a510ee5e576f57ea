/*
 * Checks how profile names are listed into fixed-size entries packed back to back. Each test puts
 * names in a PhoneTree's state and calls NAPI_ListAllProfile, with a null buffer to learn the
 * count or with a real one to fill it. With a buffer, the count goes in as its capacity in entries
 * and comes back as the number filled.
 */
#include "PhoneTree.h"

#include "napi.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace {

QByteArray entry(const std::vector<char>& buffer, int i)
{
    // The explicit length keeps the padding zeros, so comparisons cover the whole entry; i must
    // lie within the buffer.
    return QByteArray(buffer.data() + i * NAPI_PROFILE_NAME_SIZE, NAPI_PROFILE_NAME_SIZE);
}

TEST(NapiListAllProfile, CountsWithoutABufferAndFillsOneNamePerEntry)
{
    PhoneTree tree;
    // A negative start shows that a null-buffer call ignores the old count and overwrites it.
    int count = -5;
    EXPECT_EQ(NAPI_ListAllProfile(nullptr, &count), 0);
    EXPECT_EQ(count, 0) << "no profiles configured";

    const QString cjk = QString::fromUtf8("\xe4\xb8\xad\xe5\x9b\xbd");
    tree.setState("napi", "profiles", QStringList{"Java Session", cjk, QString(70, 'x')});
    ASSERT_EQ(NAPI_ListAllProfile(nullptr, &count), 0);
    ASSERT_EQ(count, 3);
    std::vector<char> buffer(static_cast<size_t>(count) * NAPI_PROFILE_NAME_SIZE, '\x7f');
    ASSERT_EQ(NAPI_ListAllProfile(buffer.data(), &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entry(buffer, 0), QByteArray("Java Session").leftJustified(NAPI_PROFILE_NAME_SIZE, '\0'));
    EXPECT_EQ(entry(buffer, 1), cjk.toUtf8().leftJustified(NAPI_PROFILE_NAME_SIZE, '\0'));
    // A name of 64 bytes or more fills its entry without a terminator.
    EXPECT_EQ(entry(buffer, 2), QByteArray(NAPI_PROFILE_NAME_SIZE, 'x'));
}

TEST(NapiListAllProfile, NeverWritesMoreEntriesThanTheBufferHolds)
{
    PhoneTree tree;
    tree.setState("napi", "profiles", QStringList{"a", "b", "c"});
    std::vector<char> buffer(3 * NAPI_PROFILE_NAME_SIZE, '\x7f');
    // The buffer has room for three entries but only two are claimed, so an overrun would show as
    // changed fill bytes in the third.
    int count = 2;
    ASSERT_EQ(NAPI_ListAllProfile(buffer.data(), &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(entry(buffer, 1).left(2), QByteArray("b\0", 2));
    EXPECT_EQ(entry(buffer, 2), QByteArray(NAPI_PROFILE_NAME_SIZE, '\x7f'));
}

TEST(NapiListAllProfile, FailureSwitchFailsTheListingButNotTheCount)
{
    PhoneTree tree;
    tree.setState("napi", "profiles", QStringList{"a"});
    tree.setState("napi", "listResult", -7);
    int count = 0;
    EXPECT_EQ(NAPI_ListAllProfile(nullptr, &count), 0);
    EXPECT_EQ(count, 1);
    std::vector<char> buffer(NAPI_PROFILE_NAME_SIZE, '\x7f');
    EXPECT_EQ(NAPI_ListAllProfile(buffer.data(), &count), -7);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entry(buffer, 0), QByteArray(NAPI_PROFILE_NAME_SIZE, '\x7f'));
}

}  // namespace
