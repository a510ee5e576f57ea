// The message channel stand-in: only a registered channel takes a message,
// and every message sent is recorded with its bytes.
#include "PhoneTree.h"
#include "QCopChannel.h"

#include <gtest/gtest.h>

namespace {

TEST(QCopChannel, onlyARegisteredChannelTakesMessages)
{
    PhoneTree tree;
    EXPECT_FALSE(QCopChannel::isRegistered("AM_MainMenuChannel"));
    EXPECT_FALSE(QCopChannel::send("AM_MainMenuChannel", "SHOWMEMORY", "x"));
    EXPECT_TRUE(QCopChannel::sent().isEmpty());

    QCopChannel::registerChannel("AM_MainMenuChannel");
    // The second registration must do no harm: two sends later the record holds two messages, so
    // none was taken twice.
    QCopChannel::registerChannel("AM_MainMenuChannel");
    EXPECT_TRUE(QCopChannel::isRegistered("AM_MainMenuChannel"));
    EXPECT_FALSE(QCopChannel::isRegistered("Other"));
    // The length is explicit because the text starts with a zero byte, where a plain C string
    // would end.
    const QByteArray binary("\x00\x01\xff\n", 4);
    EXPECT_TRUE(QCopChannel::send("AM_MainMenuChannel", "SHOWMEMORY", binary));
    EXPECT_TRUE(QCopChannel::send("AM_MainMenuChannel", "SECOND", QByteArray()));
    const QList<QCopChannel::Message> sent = QCopChannel::sent();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].channel, "AM_MainMenuChannel");
    EXPECT_EQ(sent[0].message, "SHOWMEMORY");
    EXPECT_EQ(sent[0].data, binary);
    EXPECT_EQ(sent[1].message, "SECOND");
    EXPECT_TRUE(sent[1].data.isEmpty());

    // The channel is still registered, so the refusal below comes from this switch alone, and the
    // record stays at two because a refused message is not added.
    tree.setState("qcop", "sendResult", false);
    EXPECT_FALSE(QCopChannel::send("AM_MainMenuChannel", "THIRD", QByteArray()));
    EXPECT_EQ(QCopChannel::sent().size(), 2);
}

}  // namespace
