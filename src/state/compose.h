// Saving composed messages.
#pragma once

struct ComposeState {};
