#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it with
# the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cc' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
echo "every source is formatted"
