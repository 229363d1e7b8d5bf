#!/usr/bin/env bash
# Runs a command with its own Xvfb server on a free display.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_xvfb
"$@"
