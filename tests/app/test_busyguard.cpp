/*
 * Throws half-way through a computation while a Tbusyguard holds a window busy, then checks the
 * buttons, bar, flag and window against their state before. The guard lives inside the function
 * given to runguarded, so unwinding destroys it on the way out, and the checks after the call see
 * the restored state.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "support/messagecapture.h"

using namespace lumo;
using namespace lumo::test;

// A long computation that fails half-way: the message comes after everything is put back.
TEST(busyguard, restoreswhenthecomputationthrows) {
  QWidget window;
  auto* content = new QWidget(&window);
  auto* recompute = new QPushButton("Recompute", content);
  auto* off = new QPushButton("Off", content);
  off->setEnabled(false);
  auto* panel = new Tbottompanel(&window, content, "x.html");
  QProgressBar* bar = panel->progressbar("progressBar");
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(content);
  layout->addWidget(panel);
  window.show();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(bar->isTextVisible());
  EXPECT_EQ(panel->progressbar("progressBar"), bar);
  EXPECT_EQ(window.findChild<QProgressBar*>("progressBar"), bar);

  bool processing = false, wasbusy = false;
  scopedcapture capture;
  bool ran = runguarded(
      [&] {
        Tbusyguard busy(&window, processing, {panel->closeButton, recompute, off}, bar);
        // Starts false, so the check after the run also fails if the function was never entered.
        // All five conditions must hold at the same moment.
        wasbusy = processing && anywindowbusy() && bar->isVisible() && !recompute->isEnabled() &&
                  !panel->closeButton->isEnabled();
        // A busy window refuses to close and stays on screen; the same call at the end of the test
        // succeeds once the guard is gone.
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        busy.progress(40);
        EXPECT_EQ(bar->value(), 40);
        throw std::runtime_error("Out of range");
      },
      {}, fpcheck::off);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(wasbusy);
  EXPECT_EQ(capture->texts(), std::vector<QString>{"Error: Out of range"});
  EXPECT_FALSE(processing);
  EXPECT_FALSE(anywindowbusy());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(recompute->isEnabled());
  EXPECT_TRUE(panel->closeButton->isEnabled());
  EXPECT_FALSE(off->isEnabled());  // it was off before
  EXPECT_TRUE(window.close());
}
