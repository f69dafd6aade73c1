// korvane-nodelist: compiles a FidoNet nodelist for KORVANE's nodelist lookups.
#include <cstdio>
#include <string>
#include <vector>

#include "nodelist_compiler.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CompileOptions options;
  bool help = false;
  std::string error;
  if (!ParseCompilerArguments(args, options, help, error)) {
    std::fprintf(stderr, "korvane-nodelist: %s\n\n%s", error.c_str(), kCompilerUsage);
    return 2;
  }
  if (help) {
    std::fputs(kCompilerUsage, stdout);
    return 0;
  }
  CompileResult result;
  const bool ok = CompileNodelist(options, result);
  // One write for all of them: standard error is unbuffered, and a weekly list can have hundreds.
  std::string report;
  for (const std::string& message : result.messages) report += message + "\n";
  std::fputs(report.c_str(), stderr);
  if (!ok) {
    std::fprintf(stderr, "korvane-nodelist: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("%s\n", CompileSummary(result).c_str());
  return 0;
}
