// Reader console (screen cursor, intensities, typed-line input).
#pragma once

struct ConsoleState {};
