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

# The Windows host under Wine (the Windows build's prefix, made by `ctest -R wine.prefix`),
# drawing through GDI+ a panel of another maker's gauges, every element kind and string style,
# beside ours: what docs/designer.md shows as docs/windows_panel.png.
windows=build/windows/bin
export WINEPREFIX="$PWD/build/tests/wine/prefix" WINEARCH=win32 WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/Gauges"
cp "$windows"/{remote_compass,every_element,string_styles}.gau "$scratch/Gauges/"
cat >"$scratch/panel.cfg" <<'PANEL'
[Window00]
gauge00=remote_compass!DMK,              0,   0, 300, 350
gauge01=remote_compass!DGMK,           310,   0, 300, 300
gauge02=remote_compass!VykKorrLamp,    620,  20,  63,  67
gauge03=remote_compass!DGMK_SoglKey,   620, 100,  63,  62
gauge04=every_element!Images,          700,   0, 160,  64
gauge05=every_element!Needles,         870,   0,  64,  64
gauge06=every_element!Sliders,         940,   0,  64,  64
gauge07=every_element!Icons,           700,  70,  64,  64
gauge08=every_element!Moving,          770,  70,  64,  64
gauge09=every_element!Sprites,         840,  70, 160,  64
gauge10=string_styles!Strings,         700, 140, 240, 198
PANEL
wine "$windows/panelhost.exe" snapshot --panel "$scratch/panel.cfg" --gauges "$scratch/Gauges" \
  --out "$scratch/windows_panel.png"
cp "$scratch/windows_panel.png" docs/windows_panel.png
