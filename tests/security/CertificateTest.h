#ifndef VEXU_TEST_CERTIFICATE_TEST_H
#define VEXU_TEST_CERTIFICATE_TEST_H

#include "PhoneTree.h"

#include "J2ME_SEC_DeviceId.h"

#include <gtest/gtest.h>

#include <ctime>

// A private phone tree in UTC, with the device ID as a freshly loaded library
// has it, for the certificate tests.
class CertificateTest : public ::testing::Test {
protected:
    PhoneTree tree;
    void SetUp() override
    {
        J2ME_SEC_DeviceId::reset();
        tree.setEnv("TZ", "UTC");
        tzset();
    }
    void TearDown() override { J2ME_SEC_DeviceId::reset(); }
};

#endif
