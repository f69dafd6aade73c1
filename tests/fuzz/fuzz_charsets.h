// The charset tables, built once per process: building them for every input would slow the
// targets down for nothing, as they never change.
#pragma once
#include <memory>

#include "util/charset.h"

namespace fuzz {

inline const CharsetTables& BuiltCharsetTables() {
  static const std::unique_ptr<CharsetTables> tables = [] {
    auto built = std::make_unique<CharsetTables>();
    BuildCharsetTables(*built, CharsetId::Cp437);
    return built;
  }();
  return *tables;
}

}  // namespace fuzz
