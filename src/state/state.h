// The whole program-wide state. A test makes a fresh one; nothing else holds program state.
//
// Member names: a member that holds state the program's description names keeps that name as it
// stands (MessageCount, CursorDirty, MailDirectory, EditTitle); every other member is camelCase
// (request, area, lines, fault, cursorRow).
#pragma once
#include "platform/host.h"
#include "state/app.h"
#include "state/charset.h"
#include "state/compose.h"
#include "state/config.h"
#include "state/console.h"
#include "state/editor.h"
#include "state/layout.h"
#include "state/msgbase.h"
#include "state/nodelist.h"
#include "state/prompt.h"
#include "state/reader.h"

struct State {
  Host* host = nullptr;
  ScreenLayout layout;  // follows host->screen's size (ConsoleApplyScreenSize)
  AppState app;
  ConsoleState console;
  EditorConsoleState editorConsole;
  ConfigState config;
  MsgbaseState msgbase;
  ReaderState reader;
  ComposeState compose;
  EditorState editor;
  NodelistState nodelist;
  CharsetTables charsets;
};
