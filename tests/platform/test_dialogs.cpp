#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "support/messagecapture.h"

using namespace lumo;
using namespace lumo::test;

TEST(dialogs, messagesrecordedwithkind) {
  scopedcapture capture;
  platform::showerror("At least 2 rows and 2 columns required");
  platform::showinformation("Done");
  ASSERT_EQ(capture->messages.size(), 2u);
  EXPECT_EQ(capture->messages[0].kind, platform::msgkind::error);
  EXPECT_EQ(capture->messages[0].text, "At least 2 rows and 2 columns required");
  EXPECT_EQ(capture->texts()[1], "Information: Done");
}

// Inside a scope (a user action) the filter rewords the messages and each error or warning is shown
// once, however often the action meets it, until the user answers a dialog; outside, every message is shown
// as it is. A new action shows it again.
TEST(dialogs, scopefiltersmessagesandshowseachonce) {
  scopedcapture capture;
  capture->queue(true);
  platform::setmessagefilter([](platform::msgkind kind, const QString& text) {
    return kind == platform::msgkind::error ? QStringLiteral("Column \"x\": ") + text : text;
  });
  {
    platform::Tmessagescope outer;
    platform::showerror("Floating point overflow");
    {
      platform::Tmessagescope inner;  // a nested event belongs to the same action
      platform::showerror("Floating point overflow");
    }
    platform::showwarning("Floating point overflow");  // another kind is another message
    platform::showerror("Floating point overflow");
    platform::showinformation("Done");  // information is shown each time it is asked for
    platform::showinformation("Done");
    {
      const platform::Tshoweverymessage each;  // a script's own calls
      platform::showerror("Floating point overflow");
    }
    EXPECT_TRUE(platform::askquestion("Again?"));
    platform::showerror("Floating point overflow");
  }
  platform::showerror("Floating point overflow");
  platform::showerror("Floating point overflow");
  {
    platform::Tmessagescope next;
    platform::showerror("Floating point overflow");
  }
  platform::setmessagefilter(nullptr);
  EXPECT_EQ(capture->texts(),
            (std::vector<QString>{
                "Error: Column \"x\": Floating point overflow", "Warning: Floating point overflow",
                "Information: Done", "Information: Done", "Error: Column \"x\": Floating point overflow",
                "Error: Column \"x\": Floating point overflow", "Error: Floating point overflow",
                "Error: Floating point overflow", "Error: Column \"x\": Floating point overflow"}));
  EXPECT_EQ(capture->questions, (std::vector<QString>{"Again?"}));
}

// The results of a run, handed back in a later event, continue the action that started it.
TEST(dialogs, laterresultscontinuetheiraction) {
  scopedcapture capture;
  platform::Tmessageaction started;
  {
    platform::Tmessagescope action;
    platform::showerror("Floating point overflow");
    started = platform::currentaction();
  }
  EXPECT_FALSE(platform::currentaction());
  {
    platform::Tmessagescope later;  // the event that hands the results back
    {
      const platform::Tcontinueaction same(started);
      platform::showerror("Floating point overflow");
      platform::showerror("Zero variance");
    }
    platform::showerror("Floating point overflow");  // the later event's own message
  }
  EXPECT_EQ(capture->texts(), (std::vector<QString>{"Error: Floating point overflow", "Error: Zero variance",
                                                    "Error: Floating point overflow"}));
}

TEST(dialogs, answersfromqueue) {
  scopedcapture capture;
  capture->queue(false);
  capture->queue(true);
  capture->queue(QStringLiteral("12"));
  capture->queue(cancel{});
  capture->queue(QStringLiteral("/tmp/x.dat"));
  EXPECT_FALSE(platform::askquestion("Really?"));
  EXPECT_TRUE(platform::askquestion("Again?"));
  QString value = "1";
  EXPECT_TRUE(platform::inputquery("Insert rows", "Number of rows", value));
  EXPECT_EQ(value, "12");
  EXPECT_FALSE(platform::inputquery("Insert rows", "Number of rows", value));
  EXPECT_EQ(value, "12");
  EXPECT_EQ(platform::getopenfilename("Open", "*.dat"), "/tmp/x.dat");
  EXPECT_EQ(capture->questions, (std::vector<QString>{"Really?", "Again?"}));
  EXPECT_TRUE(capture->answers.empty());
}
