// What the command line can ask for besides a configuration file: answered on standard output
// before any terminal is set up, so that it works in a pipe too.
#pragma once
#include <optional>
#include <string>

// The text for --help (-h) or --version; none when the program is to run.
std::optional<std::string> CommandLineAnswer(int argc, char** argv);
