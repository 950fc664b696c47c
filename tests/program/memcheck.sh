#!/usr/bin/env bash
# Runs the short session under valgrind's memcheck: any invalid access or definite leak fails it.
# Exits 77 (skipped) when valgrind is not installed.
set -u
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 77; }
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --track-origins=yes --quiet "$1"
