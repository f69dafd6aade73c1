/*
 * Checks when the host presents the screen, how it probes for keys and how it counts free memory.
 * RecordingHost routes the backend's callbacks to a Recorder through the context pointer, so the
 * recorder must outlive the host that uses it.
 */
#include <gtest/gtest.h>

#include "platform/host.h"

namespace {

// A backend that records what the host asked of it.
struct Recorder {
  int presents = 0;
  int lastWaitMs = -1;
  bool keyReady = false;
};

Host RecordingHost(Recorder& recorder) {
  Host host;
  host.backend.context = &recorder;
  host.backend.present = [](void* c, ScreenCells&) { ++static_cast<Recorder*>(c)->presents; };
  host.backend.keyWaiting = [](void* c, int waitMs) {
    static_cast<Recorder*>(c)->lastWaitMs = waitMs;
    return static_cast<Recorder*>(c)->keyReady;
  };
  host.backend.takeKey = [](void*) { return KeyStroke{'x', 0x2D}; };
  return host;
}

TEST(PlatformHost, TheScreenIsPresentedOnlyWhenChangedBeforeWaitingForKeys) {
  Recorder recorder;
  Host host = RecordingHost(recorder);
  EXPECT_FALSE(HostKeyWaiting(host));
  EXPECT_EQ(recorder.presents, 1);  // a fresh screen counts as changed
  EXPECT_FALSE(host.screen.changed);
  EXPECT_GT(recorder.lastWaitMs, 0);  // a probe without keys waits, so polling never spins
  HostKeyWaiting(host);
  EXPECT_EQ(recorder.presents, 1);
  MarkScreenChanged(host);
  recorder.keyReady = true;
  EXPECT_TRUE(HostKeyWaiting(host));
  EXPECT_EQ(recorder.presents, 2);
  MarkScreenChanged(host);
  // Taking a key presents a changed screen too, even without a probe before it.
  EXPECT_EQ(HostTakeKey(host).ch, 'x');
  EXPECT_EQ(recorder.presents, 3);
}

TEST(PlatformHost, FreeMemoryIsTheBudgetLeft) {
  Host host;
  host.memoryBudget = 1000;
  HostNoteAllocation(host, 300);
  EXPECT_EQ(HostFreeMemory(host), 700);
  // Now 1200 of 1000 are noted as used.
  HostNoteAllocation(host, 900);
  EXPECT_EQ(HostFreeMemory(host), 0);  // never negative
  // Giving back 1200 restores exactly 1000 only because the overdraft was remembered; a count
  // capped at the budget would come out wrong.
  HostNoteAllocation(host, -1200);
  EXPECT_EQ(HostFreeMemory(host), 1000);
}

}  // namespace
