#!/usr/bin/env bash
# Runs a test program that draws with OpenGL on an X server of its own (Xvfb, with xauth) and Mesa's
# software renderer, so that it needs no display and no graphics card. It fails, never skips, when the
# server or GL cannot start.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$@"
