#pragma once
// Reading a stream socket whose peer's thread also waits on it.
#include <sys/types.h>

#include <cstddef>

// Reads what has arrived on the stream socket fd, up to room bytes, waiting
// for bytes (or the end of the stream) when none are there: what recv
// returns, interrupted calls retried. A thread blocked in the read itself is
// also woken each time the peer takes in what this side sent, only to find
// nothing and sleep again; one waiting in poll is woken for bytes alone, and
// a read that finds bytes never waits at all. With waitMs >= 0 the wait
// ends after that many milliseconds: -1 with errno EAGAIN when nothing came.
ssize_t PlatSocketRead(int fd, void* into, size_t room, int waitMs = -1);

// Called by PlatSocketRead with the socket when it has found nothing and is
// about to wait. The fuzz targets of the link feed their next piece from
// here, on the reading thread itself, so that no input waits for another
// thread to be scheduled. NULL (the default) is none; returns the one it
// replaces.
using PlatSocketIdleFn = void (*)(int fd);
PlatSocketIdleFn PlatSetSocketIdleFn(PlatSocketIdleFn fn);
