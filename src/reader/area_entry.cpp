/*
 * Carries an area choice through to its entry: a number is obtained, selected in the state, then
 * entered, and a failed result goes to an error report.
 */
#include "reader/area_entry.h"

#include "config/areas.h"
#include "console/console.h"
#include "reader/area_list.h"

void EndOnAreaProblem(State& state, const AreaResult& result) {
  switch (result.problem) {
    case AreaProblem::None: return;
    case AreaProblem::LastReadUnreadable: IOErrorReport(state, result.code, "ScanArea");
    case AreaProblem::NoLastRead: MailareaProblem(state, result.permissionDenied);
  }
}

void EnterAreaOrEnd(State& state) { EndOnAreaProblem(state, EnterArea(state)); }

void ChooseArea(State& state) {
  int number = 0;
  if (AreasFitClassicList(state)) {
    number = AskAreaNumber(state);
  } else {
    // abortNumber stays -1, which typed digits cannot form, so only Esc gives up.
    number = ChooseFromAreaList(state, AreaPrompt{"Areanumber: "});
    if (number == kNoAreaChosen) return;  // Esc: the area stays as it was
  }
  SelectArea(state, number);
  EnterAreaOrEnd(state);
}
