// Readable names for the cases of parameterised tests, so that ctest lists "/RootPagePastTheEnd"
// rather than the bytes of the parameter.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A case description in CamelCase, letters and digits only (what a test name may hold).
inline std::string CaseName(const std::string& what) {
  std::string name;
  bool wordStart = true;
  for (unsigned char c : what) {
    if (!std::isalnum(c)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    wordStart = false;
  }
  return name;
}

// The name generator for parameters that carry a `what` description.
struct NameFromWhat {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return CaseName(info.param.what);
  }
};
