#!/usr/bin/env python3
"""Fills in the page's placeholders at build time: @WASM_BYTES@, the module's size (for the
loading progress), and @ISSUE_TITLE@, the issue's title as pagec compiled it from
assets/issue/menu.txt into issue_facts.h (code page 437, octal escapes), so the page shows the
same title as the program before the program has loaded.

Usage: fill-page.py PAGE_IN PAGE_OUT WASM_FILE ISSUE_FACTS_H
"""
import html
import os
import re
import sys


def issue_title(facts_path):
    with open(facts_path, encoding="ascii") as f:
        m = re.search(r'^constexpr const char\* IssueTitle = "((?:[^"\\]|\\[0-7]{3})*)";$', f.read(), re.M)
    if not m:
        sys.exit(f"fill-page.py: {facts_path} names no IssueTitle")
    raw = re.sub(r"\\([0-7]{3})", lambda e: chr(int(e.group(1), 8)), m.group(1))
    return raw.encode("latin-1").decode("cp437")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    page_in, page_out, wasm, facts = sys.argv[1:]
    with open(page_in, encoding="utf-8") as f:
        page = f.read()
    page = page.replace("@WASM_BYTES@", str(os.path.getsize(wasm)))
    page = page.replace("@ISSUE_TITLE@", html.escape(issue_title(facts)))
    with open(page_out, "w", encoding="utf-8") as f:
        f.write(page)


main()
