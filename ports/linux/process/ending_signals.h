// The signals that ask kelvo to end (SIGTERM, SIGINT, SIGHUP), caught from
// the first moment of main, so that a saver daemon's request ends any run in
// order, with 0, whenever it comes: the saver, full-screen or in another
// program's window, ends as when its window is destroyed; the setup dialog
// as on Cancel; the decoding of a picture is stopped.
#pragma once

// First thing in main; unblocks them where the starting program blocked
// them, so that one sent meanwhile is answered now. Also ignores SIGPIPE, so that a write to a peer that
// went away fails instead of ending the process.
void catchEndingSignals();

// Whether one of the signals has come.
bool endingSignalArrived();

// Turns readable once one of them has come and stays readable (nobody reads
// it), for waits that must wake for it; -1 where no pipe could be made.
int endingSignalDescriptor();
