'use strict';
// Figures of a live run from window.demoStats.frames ({ t, bands } per frame).

// The value below which `share` of the sorted values lie (nearest rank).
function percentile(sorted, share) {
  if (sorted.length === 0) return NaN;
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil(share * sorted.length) - 1));
  return sorted[rank];
}

// The frame periods once the start pause's backlog has been drawn (the first
// `backlog` frames, as the page says, or where it does not, those up to the
// first period of 10 ms or more), their median and 95th percentile; how many distinct sets of
// band levels the frames used, the range of band 0, and whether every set
// adds up to 40 from the first that does on (the frames before the first
// analysed chunk carry the part's initial levels).
function frameStatistics(frames, backlog) {
  let start = 1;
  if (Number.isInteger(backlog) && backlog > 0) start = Math.min(backlog, frames.length);
  else while (start < frames.length && frames[start].t - frames[start - 1].t < 10) ++start;
  const periods = [];
  for (let i = start + 1; i < frames.length; ++i) periods.push(frames[i].t - frames[i - 1].t);
  periods.sort((a, b) => a - b);
  const sets = new Set();
  let low = Infinity;
  let high = -Infinity;
  let sumsNear40 = true;
  let analysed = false;
  let beforeAnalysis = 0;
  for (const frame of frames) {
    if (!Array.isArray(frame.bands)) continue;
    const near40 = Math.abs(frame.bands.reduce((a, b) => a + b, 0) - 40) <= 1e-3;
    analysed = analysed || near40;
    if (!analysed) {
      ++beforeAnalysis;
      continue;
    }
    sets.add(frame.bands.join(','));
    low = Math.min(low, frame.bands[0]);
    high = Math.max(high, frame.bands[0]);
    if (!near40) sumsNear40 = false;
  }
  return {
    periods,
    backlog: start,
    median: percentile(periods, 0.5),
    p95: percentile(periods, 0.95),
    bandSets: sets.size,
    bandRange: [low, high],
    sumsNear40: analysed && sumsNear40,
    beforeAnalysis,
  };
}

module.exports = { percentile, frameStatistics };
