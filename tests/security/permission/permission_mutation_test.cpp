/*
 * Runs the permission set's constructor over 4000 inputs damaged by a seeded mutator, so each run
 * repeats the same sequence. Even rounds damage definition text and build with mode 0, odd rounds
 * damage Base64 levels and build with mode 2. Whatever the damage, the set must report status 0,
 * its current levels must equal its defaults, and byte 159 must stay 0.
 */
#include "Mutator.h"
#include "PhoneTree.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_String.h"

#include <gtest/gtest.h>

namespace {

using P = J2ME_SEC_Permission;

bool isDefinitionLevel(unsigned char level)
{
    return level == P::NEVER || level == P::ALLOW || level == P::BLANKET || level == P::SESSION
           || level == P::ONE_SHOT;
}

// Damaged definitions in both forms: the set stays usable, text lines give
// only the levels a definition can name, and nothing lands past the levels.
TEST(PermissionMutation, DamagedDefinitionsGiveUsableSetsOfKnownLevels)
{
    PhoneTree tree;
    const QByteArray lines =
        QByteArray("allow: ") + P::names[J2ME_SEC_PERM_HTTP] + ", " + P::names[J2ME_SEC_PERM_HTTPS] + "\n"
        + "blanket: " + P::names[J2ME_SEC_PERM_PUSH_REGISTRY] + ", " + P::names[J2ME_SEC_PERM_SMS_SEND] + " (session)\n"
        + "oneshot: " + P::names[J2ME_SEC_PERM_PHONE] + ", (oneshot)\n"
        + "session: " + P::names[J2ME_SEC_PERM_APDU_SAT] + "\n";
    QByteArray levels(2 * P::numPermission, '\0');
    for (int i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<char>(i % 3 == 0 ? P::BLANKET : P::NEVER);
    const QByteArray base64 = levels.toBase64();

    Mutator mutator(0x5eed0004);
    for (int round = 0; round < 4000; ++round) {
        const bool text = round % 2 == 0;
        const QByteArray damaged = mutator.mutate(text ? lines : base64);
        SCOPED_TRACE(damaged.toHex().constData());
        J2ME_SEC_String input(damaged.constData(), static_cast<int>(damaged.size()));
        P set(input, text ? 0 : 2);
        ASSERT_EQ(set.status, 0);
        for (int i = 0; i < P::numPermission; ++i) {
            EXPECT_EQ(set.curr[i], set.dflt[i]);
            // Base64 can carry any byte value as a level, so the checks on known levels apply to
            // text rounds alone.
            if (text) {
                EXPECT_TRUE(isDefinitionLevel(set.record[i])) << i;
                EXPECT_TRUE(isDefinitionLevel(set.dflt[i])) << i;
                // A permission and its default are granted together or not at all: a default
                // without a level, or the reverse, fails here.
                EXPECT_EQ(set.record[i] == P::NEVER, set.dflt[i] == P::NEVER) << i;
            }
        }
        EXPECT_EQ(set.record[159], 0) << "the checksum byte is set only by save";
        if (HasFailure())
            break;
    }
}

}  // namespace
