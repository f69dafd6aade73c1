// The lists beside the real tosser: counts and the mark for mail to the user as crashmail adds
// mail, and a reply chain across what the program wrote and what crashmail tossed.
#include "interop/tosser.h"
#include "msgbase/area_counts.h"

namespace {

// The point writes an echo message to the receiver's user; crashmail carries it over.
struct ListsInterop : Interop {
  void CarryEchoToReceiver() {
    ASSERT_EQ(Write("POINT ADDRESS 2:2426/100.7\r\n", "A1<Enter>EAnn Receiver<Enter>Topic<Enter><Enter>Hello^KD"), -1);
    Export();
    TossAtReceiver();
  }
  AreaCounts ReceiverEcho() {
    s.state->config.settings.UserName = "Ann Receiver";
    return CountArea(*s.state, AreaEntry{"Echo", s.dir + "/receiver/echo/"});
  }
};

TEST_F(ListsInterop, CountsAndTheMarkFollowWhatTheTosserAdds) {
  ExpectCrashmailInstalled();
  AreaCounts before = ReceiverEcho();
  EXPECT_EQ(before.messages, 0);
  EXPECT_FALSE(before.toUser);
  CarryEchoToReceiver();
  const AreaCounts after = ReceiverEcho();
  EXPECT_EQ(after.messages, 1) << log;
  EXPECT_EQ(after.unread, 1);
  EXPECT_TRUE(after.toUser);
}

// The point's message, tossed at the receiver; the receiver's reply to it; the point's message
// again found from the reply with -, and the reply from it with +.
TEST_F(ListsInterop, AReplyChainRunsAcrossTheTossedMessageAndTheReply) {
  ExpectCrashmailInstalled();
  CarryEchoToReceiver();
  const std::string config = "POINT NET 234\r\nPOINT NODE 567\r\nPOINT ADDRESS 1:234/567\r\n";
  ASSERT_EQ(Run("receiver", "Ann Receiver", config, "A1<Enter>R<Enter><Enter>Thanks^KD"), -1);
  const int tossed = s.state->msgbase.area.CurrentMessage;
  ASSERT_EQ(Run("receiver", "Ann Receiver", config, "A1<Enter>" + std::to_string(tossed + 1) + "<Enter>-"), -1);
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, tossed);
  ASSERT_EQ(Run("receiver", "Ann Receiver", config, "A1<Enter>" + std::to_string(tossed) + "<Enter>+"), -1);
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, tossed + 1);
}

}  // namespace
