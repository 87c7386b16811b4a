#pragma once

namespace zelvo {

// Every exit status of the program, in one place.
enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,
  kExitUsage = 2,
  kExitInterrupted = 130,  // 128 + SIGINT
  kExitTerminated = 143,   // 128 + SIGTERM
};

// zelvo_preview's statuses, which follow diff's.
enum PreviewStatus : int {
  kPreviewNoChange = 0,
  kPreviewChanged = 1,
  kPreviewTrouble = 2,
};

// Thrown to end the run at once with `status`. Only main catches it, so every
// destructor on the way runs (temporary folders are removed, children ended).
struct FatalExit {
  int status;
};

}  // namespace zelvo
