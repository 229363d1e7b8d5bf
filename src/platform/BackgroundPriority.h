#pragma once

// Work that may take as long as it likes (a full read of a large database
// after the login) yields the disk and the processor to the window: the
// calling thread is given the idle I/O class, which the kernel serves only
// when no one else waits for the disk, and a lower processor priority.
// Other threads of the process keep theirs.
namespace BackgroundPriority {

// True when both were lowered; a system that refuses either leaves the
// thread as it was, which is slower for others but still correct.
bool lowerCurrentThread();

// The calling thread's I/O class is the idle one.
bool currentThreadIsIdle();

} // namespace BackgroundPriority
