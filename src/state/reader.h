// Message display and composing state.
#pragma once

struct ReaderState {};
