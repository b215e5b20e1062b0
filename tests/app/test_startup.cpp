/*
 * Checks how errors and messages from calculations reach the user. A message raised in a worker
 * thread waits until the UI thread handles its events, and a long loop can let queued events
 * through. runguarded() takes a calculation and a commit step, and the commit is skipped when the
 * calculation fails. A scopedcapture collects the messages so the tests can compare them, and a
 * last test looks at the main window itself.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "numlib/arrays.h"
#include "numlib/eventloop.h"
#include "numlib/numlibmessage.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

TEST(numlibhook, workermessageshownonuithread) {
  scopedcapture capture;
  std::thread worker([] { numlibmessage("SVD did not converge"); });
  // Joining first means the worker is done when the list is found empty, so the message must be
  // waiting in the event queue.
  worker.join();
  EXPECT_TRUE(capture->messages.empty());  // nothing shown from the worker itself
  QCoreApplication::processEvents();
  ASSERT_EQ(capture->messages.size(), 1u);
  EXPECT_EQ(capture->messages[0].text, "SVD did not converge");
  EXPECT_EQ(capture->messages[0].thread, QCoreApplication::instance()->thread());
}

TEST(numlibhook, longloopsletpendingeventsrun) {
  bool ran = false;
  // A queued call does not run at once even on the same thread, so ran turns true through the
  // event handling in numlibprocessmessages().
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
  numlibprocessmessages();
  EXPECT_TRUE(ran);
}

TEST(commandguard, rangeerrorendscommandandchangesnothing) {
  scopedcapture capture;
  double sheetvalue = 1;
  TarrayD v(3);
  // Valid indexes of the three elements are 0 to 2, so at(3) fails and the commit that would set
  // sheetvalue to 2 is skipped.
  bool ok = runguarded([&] { v.at(3) = 5; }, [&] { sheetvalue = 2; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(sheetvalue, 1);
  EXPECT_EQ(capture->texts(), (std::vector<QString>{"Error: Range check error"}));
}

TEST(commandguard, floatingpointerrors) {
  scopedcapture capture;
  // volatile keeps the compiler from working out the divisions and the product beforehand; they
  // must run inside the guard to raise their errors.
  volatile double zero = 0.0, big = 1e308;
  double result = 0, written = 0;
  EXPECT_FALSE(runguarded([&] { result = 1.0 / zero; }, [&] { written = result; }));
  EXPECT_FALSE(runguarded([&] { result = zero / zero; }));
  EXPECT_FALSE(runguarded([&] { result = big * 10; }));
  EXPECT_EQ(written, 0);
  EXPECT_EQ(capture->texts(), (std::vector<QString>{"Error: Floating point division by zero",
                                                    "Error: Invalid floating point operation",
                                                    "Error: Floating point overflow"}));
  // Emptied here so that the last check speaks for the two successful calls alone.
  capture->clear();
  // Without the check the IEEE result stands; with it a clean computation commits.
  EXPECT_TRUE(runguarded([&] { result = 1.0 / zero; }, [&] { written = result; }, fpcheck::off));
  EXPECT_TRUE(std::isinf(written));
  EXPECT_TRUE(runguarded([&] { result = 1.0 / 3.0; }, [&] { written = result; }));
  EXPECT_DOUBLE_EQ(written, 1.0 / 3.0);
  EXPECT_TRUE(capture->messages.empty());
}

TEST(workbench, mainwindowcaption) {
  workbench bench;
  EXPECT_EQ(bench.mainform().windowTitle(), "Untitled");
  EXPECT_EQ(mainForm(), &bench.mainform());
}
