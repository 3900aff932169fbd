// Painting an image with Qt's raster engine filling serially.
//
// The raster engine splits every fill of more than 96 spans into pieces of
// 64 spans for Qt's global thread pool and waits for them. A chart layer's
// long thin lines are thousands of such fills of a few pixels a span, so the
// hand-offs cost more than the pixels, and several times more on a loaded
// machine. On a thread of that pool the engine fills in place.
#pragma once

#include <functional>
#include <span>

namespace merovane::chart {

// Runs `paint` on a free thread of Qt's global pool and waits for it; runs
// it on the calling thread when no pool thread is free (nothing waits on a
// busy pool). Qt draws text into images on any thread. `paint` must only
// draw into images it owns: the caller is blocked meanwhile, so
// what it reads is not changed under it. An exception from `paint` is
// thrown again here.
void paint_with_serial_fills(const std::function<void()>& paint);

// Runs `paints` side by side: each on a free thread of the pool, the last
// one and those no free thread takes on the calling thread, and waits for
// all of them. Called from a pool thread (within `paint_with_serial_fills`)
// every fill is serial. Each paint must draw into pixels no other one
// touches. The first exception any of them throws is thrown again here once
// all have ended.
void paint_side_by_side(std::span<const std::function<void()>> paints);

} // namespace merovane::chart
