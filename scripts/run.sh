#!/usr/bin/env bash
# Builds the wizard and starts it on the built-in virtual register. Arguments go to the program
# (for example --bench FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec "${BUILD_DIR:-build}/FiscalWizard" "$@"
