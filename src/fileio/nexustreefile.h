// The NEXUS tree file of the clustering and neighbour-joining windows: the taxa, a translate table
// and one tree, CR LF lines, the tree text written by the window that drew the tree.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// The leaf of a tree text: its number in the translate table, to which its name is added.
std::string nexustreeleaf(std::vector<std::string>& names, const std::string& name);

// "#NEXUS", a TAXA block of the names, "begin trees;", their TRANSLATE table,
// "  tree LUMO_cluster = [&R] " + treetext + ";" ([&U] when not rooted) and "end;".
std::string nexustreeframe(const std::vector<std::string>& names, std::string_view treetext, bool rooted);

// A branch length as tree texts write it: 4 significant digits, an exponent of at least 2 digits,
// always a decimal point whatever the program's separator.
std::string nexuslength(double x);

// Writes the frame around treetext (UTF-8) to filename, encoded as every text file is (the code
// page when it holds every character). An empty text on success, else what went wrong.
QString savenexustree(const QString& filename, const std::vector<std::string>& names,
                      std::string_view treetext, bool rooted);

}  // namespace lumo
