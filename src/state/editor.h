// The editor: text lines, windows, block ends, markers, deleted lines.
#pragma once

struct EditorState {};
