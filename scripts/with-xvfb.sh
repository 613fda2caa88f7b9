#!/usr/bin/env bash
# Runs a command on a virtual X display of the demo's size: a new Xvfb server
# on a free display number, kept alive between clients (-noreset), ended with
# the command. Usage: scripts/with-xvfb.sh COMMAND [ARG ...]
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"
