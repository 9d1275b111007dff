#!/usr/bin/env bash
# Regenerates the README's pictures from the GUI tests' screenshots: runs the
# screenshot test at 100 % and copies the main window and a finished test
# window into docs/. Run after a build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVORA_BUILD:-build}
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R 'ScreenshotTest.WindowsAtScale/Scale100')
mkdir -p docs
cp "$build/screenshots/tasks-100.png" docs/main-window.png
cp "$build/screenshots/test-overview-100.png" docs/test-window.png
echo "docs/main-window.png and docs/test-window.png written from $build/screenshots"
