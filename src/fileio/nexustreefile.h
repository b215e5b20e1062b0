// The NEXUS tree file of the clustering and neighbour-joining windows: one tree in a fixed frame of
// seven CR LF lines, the tree text written by the window that drew the tree.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lumo {

// "#NEXUS", "begin trees;", "", "utree LUMO_cluster=", treetext + ";", "", "end;", each line ended
// by CR LF.
std::string nexustreeframe(std::string_view treetext);

// A branch length as tree texts write it: 4 significant digits, an exponent of at least 2 digits,
// always a decimal point whatever the program's separator.
std::string nexuslength(double x);

// Writes the frame around treetext (UTF-8) to filename, encoded as every text file is (the code
// page when it holds every character). An empty text on success, else what went wrong.
QString savenexustree(const QString& filename, std::string_view treetext);

}  // namespace lumo
