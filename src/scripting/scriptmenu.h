// The main-menu commands a script may run, each by a fixed caption in capitals.
#pragma once

#include <span>

namespace lumo {

struct Tscriptcaption {
  const char* caption;   // "SAVE AS"
  const char* itemname;  // the name of its item in the menu table: "MenuSaveAs"
};

// Every caption a script can name, menu by menu; no two are alike.
std::span<const Tscriptcaption> scriptcaptions();

}  // namespace lumo
