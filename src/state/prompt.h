// Editor console: prompt line, error display, type-ahead queue.
#pragma once

struct EditorConsoleState {};
