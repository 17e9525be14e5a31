#!/usr/bin/env bash
# Draws the pictures of docs/ with the built panelhost (bash scripts/build.sh first): the
# panel after a moment of flight by day and by night, as the package ships them, and the
# designer panel's main window and virtual cockpit. docs/report.png is the report test's
# screenshot (build/tests/report-screenshot.chromium.png after `ctest -R report`), copied by hand, as
# are docs/live_page.png and docs/preview_page.png, the live page's and the preview's
# (build/tests/web/live_page.chromium.png and preview_page.chromium.png after
# `ctest -R 'web.live|web.preview'`; each engine's beside them).
set -euo pipefail
cd "$(dirname "$0")/.."
host=build/bin/panelhost
designer=tests/render/designer_panel/panel.cfg
"$host" snapshot --out docs/panel_day.png
"$host" snapshot --lighting night --out docs/panel_night.png
"$host" snapshot --panel "$designer" --out docs/designer_panel_main.png
"$host" snapshot --panel "$designer" --window VCockpit00 --lighting night \
  --out docs/designer_panel_vc_night.png
