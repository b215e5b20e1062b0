/*
 * Runs a command's work under an output scope and reduces whatever goes wrong to one error text,
 * taken from a caught exception, a raised floating-point flag or a fault the scope reports. In
 * runguarded and runhandler a non-empty text leads to rollback, then the message, then false. The
 * floating-point flags are state of the whole thread, so the checks clear them before the
 * computation and again after reading them.
 */
#include "app/commandguard.h"

#include <QString>
#include <cfenv>
#include <new>
#include <stdexcept>

#include "app/faultcontext.h"
#include "app/outputscope.h"
#include "numlib/arrays.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The flags are sticky and tested in a fixed order: a computation that does both 1.0/0.0 and
// 0.0/0.0 raises two of them, and the invalid-operation text wins.
const char* fperror() {
  if (std::fetestexcept(FE_INVALID)) return "Invalid floating point operation";
  if (std::fetestexcept(FE_DIVBYZERO)) return "Floating point division by zero";
  if (std::fetestexcept(FE_OVERFLOW)) return "Floating point overflow";
  return nullptr;
}

}  // namespace

QString faulttext(std::exception_ptr fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const rangeerror& e) {
    return QString::fromLatin1(e.what());
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception, so this handler must stand before the general
    // one.
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

bool runguarded(const std::function<void()>& compute, const std::function<void()>& commit, fpcheck fp) {
  QString error;
  Toutputscope shown;
  try {
    if (fp == fpcheck::on) std::feclearexcept(FE_ALL_EXCEPT);
    compute();
    if (fp == fpcheck::on)
      if (const char* e = fperror()) error = QString::fromLatin1(e);
  } catch (const std::exception&) {
    error = faulttext(std::current_exception());
  }
  // Reached after an exception too, so flags raised before the throw don't leak into later work.
  if (fp == fpcheck::on) std::feclearexcept(FE_ALL_EXCEPT);
  if (error.isEmpty()) error = shown.fault();
  if (!error.isEmpty()) {
    shown.rollback();
    platform::showerror(error);
    return false;
  }
  // Outside the try block: an exception from commit goes to the caller, with no rollback or
  // message here.
  if (commit) commit();
  return true;
}

QString fpguarded(const std::function<void()>& compute) {
  std::feclearexcept(FE_ALL_EXCEPT);
  compute();
  QString error;
  if (const char* e = fperror()) error = QString::fromLatin1(e);
  std::feclearexcept(FE_ALL_EXCEPT);
  return error;
}

bool runhandler(const std::function<void()>& handler) { return runhandler(handler, {}); }

bool runhandler(const std::function<void()>& handler, const std::function<QWidget*()>& watched) {
  // The messages of a user action are said in the user's terms.
  static const bool filtered = (platform::setmessagefilter(&explainmessage), true);
  (void)filtered;
  platform::Tmessagescope messages;
  QString error;
  Toutputscope shown;
  try {
    handler();
  } catch (...) {
    error = faulttext(std::current_exception());
  }
  if (watched)
    if (QWidget* w = watched()) shown.watch(w);
  if (error.isEmpty()) error = shown.fault();
  if (error.isEmpty()) return true;
  shown.rollback();
  platform::showerror(error);
  return false;
}

}  // namespace lumo
