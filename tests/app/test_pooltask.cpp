#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "numlib/arrays.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"
#include "support/messagecapture.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pooltask {

// A command window with one compute button, its bar and its background task.
class taskwindow : public QWidget {
public:
  explicit taskwindow(QWidget* owner = nullptr) : QWidget(owner, Qt::Window) {
    auto* content = new QWidget(this);
    computeButton = new QPushButton("Recompute", content);
    panel = new Tbottompanel(this, content, "x.html");
    bar = panel->progressbar("AniIndicator1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addWidget(panel);
    task = std::make_unique<Tpooltask>(this, processing, bar);
  }
  bool start(std::function<void(Ttaskcontrol&)> work, std::function<void(bool)> done) {
    return task->start({panel->closeButton, computeButton}, std::move(work), std::move(done));
  }
  bool processing = false;
  QPushButton* computeButton;
  Tbottompanel* panel;
  QProgressBar* bar;
  std::unique_ptr<Tpooltask> task;  // after processing, as the windows hold it
};

// Work that waits until the test lets it go.
struct gate {
  std::promise<void> opened;
  std::shared_future<void> wait = opened.get_future().share();
  void open() { opened.set_value(); }
};

bool busy(taskwindow& w) {
  return w.processing && anywindowbusy() && w.bar->isVisible() && !w.computeButton->isEnabled() &&
         !w.panel->closeButton->isEnabled();
}

// The busy state lasts until the hand-over, which runs once, on the UI thread, after the work, and
// fills the window before the busy state ends.
TEST(pooltask, busyuntilthehandover) {
  scopedcapture capture;
  taskwindow w;
  w.show();
  gate g;
  std::atomic<bool> workran{false};
  QThread* workthread = nullptr;
  int handovers = 0;
  bool busyathandover = false;
  QThread* handoverthread = nullptr;
  ASSERT_TRUE(w.start(
      [&, wait = g.wait](Ttaskcontrol&) {
        wait.wait();
        workthread = QThread::currentThread();
        workran = true;
      },
      [&](bool completed) {
        ++handovers;
        EXPECT_TRUE(completed);
        busyathandover = w.processing;
        handoverthread = QThread::currentThread();
      }));
  EXPECT_TRUE(busy(w));
  EXPECT_EQ(w.bar->maximum(), 0);  // busy mode: no percentage reported
  EXPECT_FALSE(w.start([](Ttaskcontrol&) {}, [](bool) {})) << "one task per window";
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(pendingpooltasks(), 1);
  // Events run while the work is held: nothing ends the busy state.
  EXPECT_FALSE(waitpooltasks(100));
  EXPECT_TRUE(busy(w));
  EXPECT_EQ(handovers, 0);

  g.open();
  ASSERT_TRUE(waitpooltasks(10000));
  EXPECT_TRUE(workran);
  EXPECT_EQ(handovers, 1);
  EXPECT_TRUE(busyathandover);
  EXPECT_EQ(handoverthread, QCoreApplication::instance()->thread());
  EXPECT_NE(workthread, handoverthread);
  EXPECT_FALSE(w.processing);
  EXPECT_FALSE(anywindowbusy());
  EXPECT_FALSE(w.bar->isVisible());
  EXPECT_EQ(w.bar->maximum(), 100);
  EXPECT_TRUE(w.computeButton->isEnabled());
  EXPECT_TRUE(w.panel->closeButton->isEnabled());
  EXPECT_TRUE(capture->messages.empty());
  // Nothing more comes later.
  QCoreApplication::processEvents();
  EXPECT_EQ(handovers, 1);
  EXPECT_TRUE(w.close());
}

// A percentage reported from the pool thread replaces the busy animation.
TEST(pooltask, progressfromthepoolthread) {
  scopedcapture capture;
  taskwindow w;
  w.show();
  gate g;
  int value = -1, maximum = -1;
  ASSERT_TRUE(w.start(
      [wait = g.wait](Ttaskcontrol& control) {
        control.progress(40);
        wait.wait();
      },
      [&](bool) {
        value = w.bar->value();
        maximum = w.bar->maximum();
      }));
  g.open();
  ASSERT_TRUE(waitpooltasks(10000));
  EXPECT_EQ(maximum, 100);
  EXPECT_EQ(value, 40);
}

// A fault in the work is shown once at the hand-over, and the window is usable again; a fault in one
// guarded routine leaves the others' results.
TEST(pooltask, faultsareshownonceatthehandover) {
  scopedcapture capture;
  taskwindow w;
  w.show();
  bool completed = true;
  bool shownbeforehandover = false;
  ASSERT_TRUE(w.start(
      [](Ttaskcontrol&) {
        TarrayD a(3);
        a.at(3) = 1;
      },
      [&](bool c) {
        completed = c;
        shownbeforehandover = !capture->messages.empty();
      }));
  ASSERT_TRUE(waitpooltasks(10000));
  EXPECT_FALSE(completed);
  EXPECT_FALSE(shownbeforehandover);
  EXPECT_EQ(capture->texts(), std::vector<QString>{"Error: Range check error"});
  EXPECT_EQ(capture->messages[0].thread, QCoreApplication::instance()->thread());
  EXPECT_FALSE(w.processing);
  EXPECT_TRUE(w.computeButton->isEnabled());

  capture->clear();
  QString first, second, third;
  ASSERT_TRUE(w.start(
      [&](Ttaskcontrol& control) {
        first = control.guarded([] { throw rangeerror(); });
        second = control.guarded([] { throw std::bad_alloc(); });
        third = control.guarded([] {});
      },
      [&](bool c) { completed = c; }));
  ASSERT_TRUE(waitpooltasks(10000));
  EXPECT_TRUE(completed);
  EXPECT_EQ(first, "Range check error");
  EXPECT_EQ(second, "Out of memory");
  EXPECT_EQ(third, "");
  EXPECT_EQ(capture->texts(), (std::vector<QString>{"Error: Range check error", "Error: Out of memory"}));
}

// A numeric routine that gives up says so through the platform layer's queue: the message is
// recorded once, on the UI thread, never from the pool thread.
TEST(pooltask, numericmessageshownfromtheuithread) {
  scopedcapture capture;
  taskwindow w;
  double result = 0;
  ASSERT_TRUE(w.start(
      // The continued fraction needs far more than its 100 steps for parameters this large.
      [&](Ttaskcontrol&) { result = incompletebeta(1e5, 1e5, 0.5); }, [](bool) {}));
  ASSERT_TRUE(waitpooltasks(10000));
  ASSERT_EQ(capture->texts(), std::vector<QString>{"Error: Error in betacf"});
  EXPECT_EQ(capture->messages[0].thread, QCoreApplication::instance()->thread());
  EXPECT_FALSE(w.processing);
}

// The window, or the main window that owns it, destroyed while the work runs: the work goes on with
// its own state, the hand-over does nothing, and the count of busy windows is put back.
TEST(pooltask, destroyedwindowsarenottouched) {
  scopedcapture capture;
  for (bool owned : {false, true}) {
    auto owner = std::make_unique<QWidget>();
    auto* w = new taskwindow(owned ? owner.get() : nullptr);
    w->show();
    gate g;
    auto state = std::make_shared<std::vector<double>>(1000, 1.0);
    std::atomic<double> sum{0};
    int handovers = 0;
    ASSERT_TRUE(w->start(
        [state, &sum, wait = g.wait](Ttaskcontrol& control) {
          wait.wait();
          double s = 0;
          for (double v : *state)
            s += v;
          sum = s;
          control.progress(50);
        },
        [&](bool) { ++handovers; }));
    EXPECT_TRUE(anywindowbusy());
    if (owned)
      owner.reset();
    else
      delete w;
    EXPECT_FALSE(anywindowbusy());
    g.open();
    ASSERT_TRUE(waitpooltasks(10000));
    EXPECT_EQ(sum, 1000.0);
    EXPECT_EQ(handovers, 0);
    EXPECT_EQ(pendingpooltasks(), 0);
  }
  EXPECT_TRUE(capture->messages.empty());
}

// Work that steps until it is stopped, counting the works that run at the same time.
std::function<void(Ttaskcontrol&)> steppinguntilstopped(std::atomic<int>& running, std::atomic<int>& most) {
  return [&running, &most](Ttaskcontrol& control) {
    most = std::max(most.load(), ++running);
    struct leave {
      std::atomic<int>& r;
      ~leave() { --r; }
    } left{running};
    for (int k = 0;; ++k) {
      control.step(k % 100, 100);
      QThread::msleep(1);
    }
  };
}

// With a Stop button: Stop ends the busy state at once without the hand-over's done; a start while
// a work runs replaces it, the new work beginning only when the old has ended; closing the window
// stops the work and closes it.
TEST(pooltask, stopreplaceandclose) {
  scopedcapture capture;
  taskwindow w;
  QPushButton* stop = w.task->addstopbutton();
  ASSERT_TRUE(stop);
  w.show();
  EXPECT_FALSE(stop->isVisible());
  std::atomic<int> running{0}, most{0};
  int dones = 0;
  ASSERT_TRUE(w.task->start({}, steppinguntilstopped(running, most), [&](bool) { ++dones; }));
  EXPECT_TRUE(w.processing);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_FALSE(waitpooltasks(100));

  bool replacedran = false;
  ASSERT_TRUE(w.task->start(
      {}, [&](Ttaskcontrol&) { replacedran = most == 1 && running == 0; }, [&](bool completed) {
        EXPECT_TRUE(completed);
        ++dones;
      }));
  ASSERT_TRUE(waitpooltasks(2000));
  EXPECT_TRUE(replacedran) << "the new work began while the old one ran";
  EXPECT_EQ(dones, 1);
  EXPECT_FALSE(w.processing);
  EXPECT_FALSE(stop->isVisible());

  ASSERT_TRUE(w.task->start({}, steppinguntilstopped(running, most), [&](bool) { ++dones; }));
  EXPECT_FALSE(waitpooltasks(50));
  stop->click();
  EXPECT_FALSE(w.processing);
  EXPECT_FALSE(anywindowbusy());
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w.bar->isVisible());
  EXPECT_TRUE(waitpooltasks(500));
  EXPECT_EQ(running, 0);

  ASSERT_TRUE(w.task->start({}, steppinguntilstopped(running, most), [&](bool) { ++dones; }));
  EXPECT_FALSE(waitpooltasks(50));
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.processing);
  EXPECT_TRUE(waitpooltasks(500));
  EXPECT_EQ(running, 0);
  EXPECT_EQ(dones, 1);
  EXPECT_EQ(most, 1);
  EXPECT_TRUE(capture->messages.empty());
}

// Closing a main window stops the work of its windows that Stop would end, and closes; work
// without Stop still keeps it open (its window would be destroyed under the work's hand-over);
// work of a window that is not the main window's own goes on.
TEST(pooltask, mainwindowclosestopsitsstoppablework) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  std::atomic<int> running{0}, most{0};
  auto* plain = new taskwindow(&form);
  gate g;
  ASSERT_TRUE(plain->start([wait = g.wait](Ttaskcontrol&) { wait.wait(); }, [](bool) {}));
  EXPECT_TRUE(anywindowbusy());
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  g.open();
  ASSERT_TRUE(waitpooltasks(5000));

  auto* own = new taskwindow(&form);
  own->task->addstopbutton();
  own->show();
  taskwindow apart;
  apart.task->addstopbutton();
  ASSERT_TRUE(own->task->start({}, steppinguntilstopped(running, most), [](bool) {}));
  ASSERT_TRUE(apart.task->start({}, steppinguntilstopped(running, most), [](bool) {}));
  EXPECT_FALSE(anywindowbusy());
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(own->processing);
  EXPECT_TRUE(apart.processing);
  apart.task->stop();
  EXPECT_TRUE(waitpooltasks(2000));
  EXPECT_EQ(running, 0);
}

// What the work's routines say is said at the hand-over, once, and not at all when Stop ended the
// run: a stopped run leaves nothing behind.
TEST(pooltask, workmessageswaitforthehandover) {
  scopedcapture capture;
  taskwindow w;
  w.task->addstopbutton();
  gate g;
  ASSERT_TRUE(w.task->start(
      {},
      [wait = g.wait](Ttaskcontrol&) {
        platform::showwarning("Have discarded duplicate of point");
        platform::showwarning("Have discarded duplicate of point");
        wait.wait();
      },
      [](bool) {}));
  QCoreApplication::processEvents();
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_TRUE(capture->messages.empty());
  g.open();
  ASSERT_TRUE(waitpooltasks(5000));
  EXPECT_EQ(capture->texts(), std::vector<QString>{"Warning: Have discarded duplicate of point"});

  capture->messages.clear();
  std::atomic<int> running{0}, most{0};
  auto stepping = steppinguntilstopped(running, most);
  ASSERT_TRUE(w.task->start(
      {},
      [stepping](Ttaskcontrol& control) {
        platform::showerror("SVD did not converge");
        stepping(control);
      },
      [](bool) {}));
  EXPECT_FALSE(waitpooltasks(50));
  w.task->stop();
  ASSERT_TRUE(waitpooltasks(2000));
  EXPECT_TRUE(capture->messages.empty());
}

}  // namespace test_pooltask
