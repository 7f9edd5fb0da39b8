// What the benchmarks that run a reader as a whole program share: their options, a
// scratch folder, files, and the median of their rounds.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace selfdoc::bench {

// Options given as "--name value" pairs, each name one of `names` ("--rounds" among
// them or not); false on anything else, or a name without its value.
bool ReadOptions(int argc, char** argv, const std::vector<std::string>& names,
                 std::map<std::string, std::string>& options);

// The folder a run works in: `keep` (made if missing) when given, else a new one in
// /tmp named after `what`; empty, with a message said, when it cannot be made.
std::string ScratchFolder(const std::string& keep, const std::string& what);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// A path as one word of a shell command line (the benchmarks' own paths).
std::string Quoted(const std::string& s);
double Median(std::vector<double> values);

}  // namespace selfdoc::bench
