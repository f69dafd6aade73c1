// The questions that composing asks of its request, so that no command decodes the kinds itself.
#pragma once
#include "state/compose.h"

// The message is saved over the shown message's file (no new number, no point lines).
constexpr bool ReplacesOriginal(ComposeKind kind) { return kind == ComposeKind::Change; }
// The editor opens on the stored text (a change, or a quoting reply that quotes it).
constexpr bool LoadsOriginalText(ComposeKind kind) {
  return kind == ComposeKind::Change || kind == ComposeKind::QuotingReply;
}
// The message answers the shown one (its reply link names it).
constexpr bool IsReply(ComposeKind kind) { return kind == ComposeKind::Reply || kind == ComposeKind::QuotingReply; }
// The loaded lines are quoted.
constexpr bool QuotesOriginal(ComposeKind kind) { return kind == ComposeKind::QuotingReply; }
// The stored text is saved as it is, without the editor's screen.
constexpr bool SavesDirectly(ComposeKind kind) {
  return kind == ComposeKind::Forward || kind == ComposeKind::Move;
}
// The composed text starts from the stored MessageText, so a new header must keep it.
constexpr bool UsesStoredText(ComposeKind kind) { return LoadsOriginalText(kind) || SavesDirectly(kind); }
// ^K Q's question in the editor, naming what would be thrown away.
constexpr const char* DiscardQuestion(ComposeKind kind) {
  return QuotesOriginal(kind)      ? "Discard Reply ? [y,N]: "
         : LoadsOriginalText(kind) ? "Discard Changes ? [y,N]: "
                                   : "Discard Message ? [y,N]: ";
}
