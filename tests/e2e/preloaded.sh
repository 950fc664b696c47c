#!/bin/sh
# The program with the libraries of QUILL_APP_PRELOAD preloaded (asan_env.cmake: Mesa's GL driver,
# kept loaded for LeakSanitizer). Preloaded into the whole test instead, the driver was loaded again
# by every screenshot, pixel read and xdotool call the script starts, a tenth of a second each.
LD_PRELOAD=$QUILL_APP_PRELOAD exec "$QUILL_APP" "$@"
