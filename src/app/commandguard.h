// Runs a command's computation so that a fault ends the command with the application's error
// message instead of the program: an index out of range, and, where the command asks for it, an
// invalid floating-point operation, a division by zero or an overflow.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace lumo {

enum class fpcheck { off, on };

// The text the guard shows for a fault: "Range check error" for an index out of range, "Out of
// memory", the exception's own text otherwise, "Unknown error" for one that is no standard exception.
QString faulttext(std::exception_ptr fault);

// compute runs first; commit (which writes results back) runs only when compute ended cleanly,
// so a failed command changes nothing. A non-finite value that compute shows in a grid, report or
// label fails it too, with the floating-point message, and what it showed is put back as it was.
// Returns true when both ran.
bool runguarded(const std::function<void()>& compute, const std::function<void()>& commit = {},
                fpcheck fp = fpcheck::on);

// Runs compute on the calling thread, as runguarded runs it: the floating-point flags cleared first,
// and the guard's text for an invalid operation, a division by zero or an overflow that compute
// raised returned (empty when it raised none). For work that runs off the UI thread and reports its
// fault through its results.
QString fpguarded(const std::function<void()>& compute);

// Runs a handler of the user's action (a menu item, a button) as the event loop does: an exception
// it lets through, or a non-finite value it shows in a result, ends it with the error message, and
// the grids, reports and labels it changed are put back. Returns true when it ended cleanly.
bool runhandler(const std::function<void()>& handler);

// Holds a switch of the main window (recording undo states, a paste under way) at a value for the
// life of a scope and turns it the other way on every way out.
class Tswitchscope {
public:
  Tswitchscope(bool& flag, bool value) : flag_(flag), value_(value) { flag_ = value; }
  ~Tswitchscope() { flag_ = !value_; }
  Tswitchscope(const Tswitchscope&) = delete;
  Tswitchscope& operator=(const Tswitchscope&) = delete;

private:
  bool& flag_;
  bool value_;
};

// Switches undo recording off for the life of a scope and puts it back as it was on every way out:
// on again after a command or a file reader started from the menu, off still inside an open that
// reads the file through a reader of its own.
class Trecordingoff {
public:
  explicit Trecordingoff(bool& doundo) : doundo_(doundo), was_(doundo) { doundo_ = false; }
  ~Trecordingoff() { doundo_ = was_; }
  Trecordingoff(const Trecordingoff&) = delete;
  Trecordingoff& operator=(const Trecordingoff&) = delete;

private:
  bool& doundo_;
  bool was_;
};

}  // namespace lumo
