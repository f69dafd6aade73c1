/*
 * Paints the bottom rows of the reader and reads what is typed there. CommandBar repaints them on
 * each call, so the counts and menu shades come fresh from the state, then waits in ReadCommandKey
 * and hands the key back without acting on it. GotoEntry takes over the bottom row, which
 * ShowStatus otherwise fills, gathers a message number that begins with the digit passed in, and
 * gives it to GotoMessage.
 */
#include "app/command_bar.h"

#include <string>

#include "console/console.h"
#include "msgbase/message_area.h"
#include "platform/keys.h"
#include "util/text.h"

namespace {

enum class Shade { Low, High, SeeToggle };  // SeeToggle: high while ^A lines are hidden

struct MenuPiece {
  const char* text;
  Shade shade;
};

// Area Change Enter Forw Kill Move Next Prev Quit Reply See > PgUp PgDown Home <n>
constexpr MenuPiece kMenu[] = {
    {"A", Shade::High}, {"rea ", Shade::Low},  {"C", Shade::High},  {"hange ", Shade::Low},
    {"E", Shade::High}, {"nter ", Shade::Low}, {"F", Shade::High},  {"orw ", Shade::Low},
    {"K", Shade::High}, {"ill ", Shade::Low},  {"M", Shade::High},  {"ove ", Shade::Low},
    {"N", Shade::High}, {"ext ", Shade::Low},  {"P", Shade::High},  {"rev ", Shade::Low},
    {"Q", Shade::High}, {"uit ", Shade::Low},  {"R", Shade::High},  {"eply ", Shade::Low},
    {"S", Shade::High}, {"ee ", Shade::SeeToggle}, {">", Shade::High}, {" Pg", Shade::Low},
    {"U", Shade::High}, {"p Pg", Shade::Low},  {"D", Shade::High},  {"own ", Shade::Low},
    {"H", Shade::High}, {"ome ", Shade::Low},  {"<n>", Shade::Low},
};

constexpr int kGotoDigits = 5;
constexpr int kGotoColumn = 21;  // column of the first digit, right after "Goto which Message: "

// Each piece sets its own intensity, so none depends on the one before. With ShowKludges off, "ee
// " is as bright as the S before it; with it on, only the S is bright.
void ShowMenu(State& state) {
  for (const MenuPiece& piece : kMenu) {
    bool high = piece.shade == Shade::High || (piece.shade == Shade::SeeToggle && !state.reader.ShowKludges);
    if (high)
      ConsoleHighIntensity(state);
    else
      ConsoleLowIntensity(state);
    ConsoleWrite(state, piece.text);
  }
}

// With 12 messages numbered 1 to 40, 7 the last read and FirstName "Tom", the row reads
// "[12:7:1-40] Yes Tom? : ". No ConsoleGotoXY comes first, so the text starts where
// ConsoleClearRow leaves the cursor.
void ShowStatus(State& state) {
  const AreaCursor& area = state.msgbase.area;
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, "[");
  ConsoleWriteNumber(state, area.MessageCount);
  ConsoleWrite(state, ":");
  ConsoleWriteNumber(state, area.LastRead);
  ConsoleWrite(state, ":");
  ConsoleWriteNumber(state, area.LowMessage);
  ConsoleWrite(state, "-");
  ConsoleWriteNumber(state, area.HighMessage);
  ConsoleWrite(state, "] Yes ");
  ConsoleWrite(state, state.app.FirstName);
  ConsoleWrite(state, "? : ");
}

void RingTwice(State& state) { ConsoleWrite(state, "\a\a"); }

}  // namespace

uint8_t CommandBar(State& state) {
  ConsoleClearRow(state, state.layout.commandBarFirstRow);
  ConsoleLowIntensity(state);
  ConsoleClearRow(state, state.layout.menuRow);
  if (!state.config.settings.ExpertMode) ShowMenu(state);
  ConsoleLowIntensity(state);
  ShowStatus(state);
  ConsoleLowIntensity(state);
  return ReadCommandKey(state);
}

void GotoEntry(State& state, uint8_t firstDigit) {
  std::string digits(1, static_cast<char>(firstDigit));
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "Goto which Message: " + digits);
  uint8_t key;
  do {
    const int count = static_cast<int>(digits.size());
    // One column past the last digit: 23 after "12", and 21 when all digits are erased.
    ConsoleGotoXY(state, count + kGotoColumn, state.layout.bottomRow);
    key = ReadCommandKey(state);
    if (key >= '0' && key <= '9') {
      ConsoleWriteChar(state, key);
      if (count < kGotoDigits) digits.push_back(static_cast<char>(key));
    } else if (key == kEnter) {
      // ends the entry
    } else if (key == kBackspace || key == kDeleteChar || key == 'P') {  // 'P' is the Left arrow
      if (count > 0) {
        // The last digit's own column: for "12" that is 22. It is blanked, "1" remains, and the
        // next pass puts the cursor back on 22.
        ConsoleGotoXY(state, count + kGotoColumn - 1, state.layout.bottomRow);
        ConsoleWriteChar(state, ' ');
        digits.pop_back();
      }
    } else {
      RingTwice(state);
    }
  } while (key != kEnter && digits.size() < kGotoDigits);
  GotoMessage(state, StrToInt(digits));
}
