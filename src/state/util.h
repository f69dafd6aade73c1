// Utilities: the directory search buffer.
#pragma once

struct UtilState {};
