// The frame log: the last frames of every link, both ways, kept for tests
// when the configuration asks for it (vmd_frame_log.cpp).
//
// Lock order: `VmdFrameLog::mu` is taken last and alone.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "daemon/vmd_core.h"
#include "runtime/platform/plat_mutex.h"

struct VmdFrameLog {
  PlatLeafMutex mu;
  std::condition_variable cv;
  std::deque<VmdFrame> items PLAT_GUARDED_BY(mu);
  uint64_t seq PLAT_GUARDED_BY(mu) = 0;
  size_t bytes PLAT_GUARDED_BY(mu) = 0;  // message bytes held in `items`
};
