// The program's version number, the same in every text that names it: the title screen, the tear
// line, the forward note and --version.
#pragma once

inline constexpr char kVersionNumber[] = "2.51";
