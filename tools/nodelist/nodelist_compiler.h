// The nodelist compiler: a FidoNet nodelist in its distribution text format, and optionally a
// points list, become Nodelist.dat, Nodelist.k1 (net/node) and Nodelist.k2 (sysop names).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CompileOptions {
  std::string nodelistFile;
  std::string pointsFile;  // empty: no points
  std::string outputDirectory = ".";
  int zone = 0;  // 0: the zone of the first Zone line
};

struct CompileResult {
  int zone = 0;
  int nodes = 0;
  int points = 0;
  int leftOut = 0;       // entries of other zones, and points whose boss is not listed
  int skippedLines = 0;  // malformed lines
  std::vector<std::string> messages;  // "FILE:LINE: reason" for every skipped line
  std::string error;                  // why nothing was written, when CompileNodelist fails
};

// Reads the lists and writes the three files under temporary names, renamed into place only
// when all three are complete. False (result.error set) when nothing was written.
bool CompileNodelist(const CompileOptions& options, CompileResult& result);

// Command line of korvane-nodelist: NODELIST [--points FILE] [--zone N] [--output DIR] [--help].
// False with error set on a bad command line; *help when --help was asked for.
bool ParseCompilerArguments(const std::vector<std::string>& args, CompileOptions& options,
                            bool& help, std::string& error);
extern const char* const kCompilerUsage;

// The one-line summary printed after a successful run.
std::string CompileSummary(const CompileResult& result);
