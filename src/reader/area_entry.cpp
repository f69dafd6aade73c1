#include "reader/area_entry.h"

#include "config/areas.h"
#include "console/console.h"

void EndOnAreaProblem(State& state, const AreaResult& result) {
  switch (result.problem) {
    case AreaProblem::None: return;
    case AreaProblem::LastReadUnreadable: IOErrorReport(state, result.code, "ScanArea");
    case AreaProblem::NoLastRead: MailareaProblem(state, result.permissionDenied);
  }
}

void EnterAreaOrEnd(State& state) { EndOnAreaProblem(state, EnterArea(state)); }

void ChooseArea(State& state) {
  SelectArea(state, AskAreaNumber(state));
  EnterAreaOrEnd(state);
}
