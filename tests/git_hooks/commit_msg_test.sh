#!/bin/sh
# The commit-msg hook as git runs it: commits in a scratch repository whose hooks are the project's,
# each message refused or taken as the house rule says. Usage: commit_msg_test.sh HOOKS_DIR SCRATCH
set -u
hooks=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1
git init -q . && git config user.name Tester && git config user.email tester@example.invalid &&
    git config core.hooksPath "$hooks" || exit 1

failures=0
long71=$(printf 'x%.0s' $(seq 71))
long72=$(printf 'x%.0s' $(seq 72))
wide=$(printf 'é%.0s' $(seq 70)) # 70 characters, 140 bytes

# expect (taken|refused), what the hook must say when it refuses, the message.
check() {
    expect=$1
    says=$2
    message=$3
    echo "$expect $says" >>file.txt
    git add file.txt
    if printf '%s' "$message" | git commit -q -F - >out.txt 2>&1; then got=taken; else got=refused; fi
    if [ "$got" != "$expect" ]; then
        echo "FAIL: $expect expected, $got: $(printf '%s' "$message" | head -1)"
        cat out.txt
        failures=$((failures + 1))
    elif [ "$got" = refused ] && ! grep -q "$says" out.txt; then
        echo "FAIL: refused without saying '$says':"
        cat out.txt
        failures=$((failures + 1))
    fi
    git reset -q
}

check taken "" "A subject

A body that says why."
check taken "" "$long71

Seventy-one characters are under the limit."
check refused "72 characters" "$long72

Seventy-two are not."
check taken "" "$wide

Characters are counted, not bytes."
check refused "body is empty" "A subject alone"
check refused "body is empty" "A subject

   "
check refused "blank line" "A subject
glued to its body"
# git strips the comment lines and what follows the scissors only after the hook has run.
check refused "body is empty" "A subject

# a comment is no body"
check taken "" "A subject

The body.
# ------------------------ >8 ------------------------
diff --git a/x b/x"

[ "$failures" -eq 0 ] || exit 1
echo "commit-msg hook: every case as expected"
