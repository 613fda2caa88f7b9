#!/usr/bin/env bash
# Measures the demo in a browser: the site's download size, the time from the
# click to the first frame, the live frame period (median and 95th percentile)
# and the tab's memory, in headless chromium with software WebGL
# (SwiftShader). The load average is printed before and after: on a busy
# machine the frame period grows.
# Usage: scripts/measure-web.sh [--seconds N] [--runs N]   (default: 30 s, 1 run)
# Builds the site first unless WEB_TEST_SKIP_BUILD=1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${WEB_TEST_SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/web.sh --no-serve >/dev/null
fi
echo "Browser: headless $(/usr/bin/chromium --version 2>/dev/null), WebGL by SwiftShader"
exec node tests/web/measure.js "$@"
