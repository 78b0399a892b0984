// FaultRuns: runs one operation on a table in a child process with the file layer's fault
// point armed at every write and sync in turn, and checks what each run leaves behind.
//
// For n = 1, 2, ... a fresh copy of the fixture folder is made, a child process (fork) arms
// FileFaults at n and runs the operation; the parent then reopens the copy through the engine
// (which plays back a journal) and hands the outcome to the check. The loop ends with the first
// run in which the operation finished before reaching the nth write or sync. In the power-cut
// mode every run ends in a power cut: at the nth, or after the operation when it finished.
//
// Windows has no fork(): there the operation runs in the test's own process with the file
// layer's in-process plan (FileFaults.h), where "dying" leaves the disk as it was at the nth
// write or sync and unwinds the operation without touching it. A run that would end by a
// signal other than the fault's (an abort) cannot be told apart there, and the power cut is
// POSIX only.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "xbase/base/Failure.h"
#include "xbase/base/FileFaults.h"

namespace xbase::testing {

enum class RunEnd {
  Died,      // ended by a signal: killed at the nth write or sync, or aborted
  Failed,    // the operation reported a failure
  Finished,  // the operation reported success
};

struct FaultRun {
  std::uint64_t n;
  RunEnd end;
  bool faultReached;  // false: the operation needed fewer than n writes and syncs
  int signal = 0;     // that ended the child (Died)
};

// fixture: a folder to copy; work: the copy's path (replaced by each run); op runs in the
// child on work; check runs in the parent after each run. Returns the number of runs.
inline int forEveryFault(FileFaults::Mode mode, const std::string& fixture, const std::string& work,
                         const std::function<void()>& op,
                         const std::function<void(const FaultRun&)>& check,
                         FileFaults::Loss loss = FileFaults::Loss::Drop) {
  namespace fs = std::filesystem;
  constexpr int kFailed = 1;
  constexpr int kFinishedBeforeFault = 3;
  constexpr int kFinishedAfterFault = 4;
  for (std::uint64_t n = 1;; ++n) {
    fs::remove_all(work);
    fs::copy(fixture, work, fs::copy_options::recursive);
#ifdef _WIN32
    FaultRun run{n, RunEnd::Finished, true};
    {
      const FailureHandlerScope raising({});
      FileFaults::setInProcess(true);
      FileFaults::arm(mode, n, loss);
      try {
        op();
        run.faultReached = FileFaults::count() >= n;
      } catch (const FailureError&) {
        run.end = RunEnd::Failed;
      } catch (const FileFaults::Died&) {
        run.end = RunEnd::Died;
      }
      if (!FileFaults::dead()) FileFaults::cutPower();
      if (FileFaults::dead()) {
        run.end = RunEnd::Died;
        run.signal = 9;
      }
      FileFaults::disarm();
      FileFaults::setInProcess(false);
    }
    check(run);
    if (!run.faultReached) return static_cast<int>(n);
    (void)kFailed;
    (void)kFinishedBeforeFault;
    (void)kFinishedAfterFault;
#else
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = kFailed;
      const FailureHandlerScope raising({});
      FileFaults::arm(mode, n, loss);
      try {
        op();
        code = FileFaults::count() < n ? kFinishedBeforeFault : kFinishedAfterFault;
      } catch (const FailureError&) {
        code = kFailed;
      }
      // The power goes after the operation too: what it left unsynced is lost.
      FileFaults::cutPower();
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    FaultRun run{n, RunEnd::Finished, true};
    if (WIFSIGNALED(status)) {
      run.end = RunEnd::Died;
      run.signal = WTERMSIG(status);
    } else if (WEXITSTATUS(status) == kFailed) {
      run.end = RunEnd::Failed;
    } else {
      run.faultReached = WEXITSTATUS(status) == kFinishedAfterFault;
    }
    check(run);
    if (!run.faultReached) return static_cast<int>(n);
#endif
  }
}

}  // namespace xbase::testing
