#pragma once

// The environment variables that arm the faults of the fault shim
// (faultshim.cpp), which tst_filefaults runs preloaded. A fault is armed
// for as long as its variable is set.
namespace FaultShim {

// Any value: fdatasync() fails with EIO.
inline constexpr char failFdatasync[] = "GLOSSMERE_FAIL_FDATASYNC";
// A number n: the n-th call of fdatasync() fails with EIO, counted from
// the last reset of callCounter; with failFdatasyncLater set as well, so
// do all calls after it.
inline constexpr char failFdatasyncCall[] = "GLOSSMERE_FAIL_FDATASYNC_CALL";
inline constexpr char failFdatasyncLater[] = "GLOSSMERE_FAIL_FDATASYNC_LATER";
// The shim's count of fdatasync() calls (an int), which the test sets to 0.
inline constexpr char callCounter[] = "glossmereFdatasyncCalls";
// Any value: fchmod() and fchown() fail with EIO.
inline constexpr char failFchmod[] = "GLOSSMERE_FAIL_FCHMOD";
inline constexpr char failFchown[] = "GLOSSMERE_FAIL_FCHOWN";
// A number: the errno those two fail with instead of EIO (ENOSYS, as on a
// FAT through FUSE).
inline constexpr char fchmodErrno[] = "GLOSSMERE_FCHMOD_ERRNO";
// The canonical path of the one file whose read() calls fail.
inline constexpr char failReadPath[] = "GLOSSMERE_FAIL_READ_PATH";
// How many bytes of that file read() still delivers before it fails.
inline constexpr char failReadAfter[] = "GLOSSMERE_FAIL_READ_AFTER";
// Any value: at the fault read() reports the end of the file instead of
// failing with EIO, as if the file were shorter than its size says.
inline constexpr char endReadEarly[] = "GLOSSMERE_END_READ_EARLY";
// Any value: open() of a file without a name (O_TMPFILE) fails with
// EOPNOTSUPP, as on a file system that has none.
inline constexpr char refuseUnnamedFiles[] = "GLOSSMERE_REFUSE_O_TMPFILE";
// "CALL:N", CALL one of write, fdatasync, ftruncate, linkat, rename, unlink:
// the process kills itself (SIGKILL, as a crash would end it) at the N-th
// call of CALL, counted from its start; writes count only to regular files.
inline constexpr char killAt[] = "GLOSSMERE_KILL_AT";
// A path: at its end the process writes there how many calls of each kind
// it made, "CALL N" a line, for a test to choose where to kill.
inline constexpr char countCallsTo[] = "GLOSSMERE_COUNT_CALLS_TO";
// The shim's count of the faults it injected (an int): a test's proof that
// its fault really happened.
inline constexpr char injectedCounter[] = "glossmereFaultsInjected";
// A symbol only the shim defines: the test's proof that it is loaded.
inline constexpr char loadedMarker[] = "glossmereFaultShimLoaded";

} // namespace FaultShim
