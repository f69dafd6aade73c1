/*
 * Writes the text being edited to a file when the host calls the armed callback. Arming stores a
 * function and the State's address in the host; the callback casts that address back and runs
 * EmergencySave, which tries the current directory and then HOME. The State must therefore live
 * until DisarmEmergencySave clears both.
 */
#include "editor/emergency_save.h"

#include <cstdlib>

#include "editor/editor.h"
#include "editor/file_commands.h"
#include "editor/text_buffer.h"
#include "platform/files.h"

namespace {

constexpr const char* kSaveNames[] = {"KORVANE.SAV", "KORVANE.SV1", "KORVANE.SV2", "KORVANE.SV3", "KORVANE.SV4",
                                      "KORVANE.SV5", "KORVANE.SV6", "KORVANE.SV7", "KORVANE.SV8", "KORVANE.SV9"};

void SaveOnSignal(void* context) { EmergencySave(*static_cast<State*>(context)); }

// The first free save name of a directory; "" when none could be written there. A file that
// failed half-way is left: part of the text is still better than none.
std::string SaveInto(State& state, const std::string& directory) {
  for (const char* name : kSaveNames) {
    const std::string path = directory + name;
    DosFile file;
    bool existed = false;
    if (CreateNewFile(*state.host, path, file, &existed) != kFileOk) {
      // A taken name moves on to the next one; any other failure gives up the whole directory.
      if (existed) continue;
      return "";
    }
    // Passes false so that no keyboard polling can cut this save short.
    const bool written = WriteTextInto(state, file, false) == kErrNone;
    // Closes even after a failed write; an incomplete file counts as unsaved, so HOME is tried
    // next.
    return CloseFile(*state.host, file) == kFileOk && written ? path : "";
  }
  return "";
}

}  // namespace

std::string EmergencySave(State& state) {
  if (!state.editor.currentWindow || IsSingleBlankText(FirstLineOfText(state))) return "";
  std::string saved = SaveInto(state, "");
  const char* home = std::getenv("HOME");
  if (saved.empty() && home != nullptr && *home != '\0') saved = SaveInto(state, std::string(home) + "/");
  state.host->emergencyNotice = saved.empty() ? "KORVANE: the text being edited could not be saved"
                                              : "KORVANE: the text being edited was saved to " + saved;
  return saved;
}

void ArmEmergencySave(State& state) {
  state.host->emergencySave = SaveOnSignal;
  state.host->emergencyContext = &state;
}

void DisarmEmergencySave(State& state) {
  state.host->emergencySave = nullptr;
  state.host->emergencyContext = nullptr;
}
