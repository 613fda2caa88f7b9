#!/usr/bin/env bash
# Measures the demo in a browser: the site's download size by file, the first
# paint and the start over a slow link, the time from the click to the first
# frame, the live frame period (median and 95th percentile) and the page's own
# work per frame at 1x, 4x and 6x CPU throttling, the tab's memory, and the
# longest gap in the sound under a 1 s stall, in headless chromium with
# software WebGL (SwiftShader). The load average is printed before and after:
# on a busy machine the frame period grows.
# Usage: scripts/measure-web.sh [--seconds N] [--runs N] [--rates 1,4,6]
# (default: 30 s, 1 run each)
# Builds the site first unless WEB_TEST_SKIP_BUILD=1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${WEB_TEST_SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/web.sh --no-serve >/dev/null
fi
echo "Browser: headless $(/usr/bin/chromium --version 2>/dev/null), WebGL by SwiftShader"
exec node tests/web/measure.js "$@"
