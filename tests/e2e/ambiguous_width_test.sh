#!/usr/bin/env bash
# Columns on a terminal that draws ambiguous-width characters two cells wide:
# quv's output under QUV_AMBIGUOUS=wide fed into an emulated terminal (pyte).
set -euo pipefail
: "${QUV:?QUV must name the built quv binary}"
exec "${QUV_PYTHON:-/usr/bin/python3}" "$QUV_SOURCE/tests/e2e/ambiguous_width.py" "$QUV" "$QUV_SOURCE/data"
