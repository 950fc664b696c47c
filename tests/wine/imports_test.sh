#!/usr/bin/env bash
# The Windows edition needs only DLLs that every Windows has: no MinGW, C++ runtime, threads or
# SDL DLL is to be shipped beside it.
set -u
exe=$1
allowed="advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll
shell32.dll user32.dll version.dll winmm.dll"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$dlls" ] || { echo "FAIL: objdump lists no DLLs of $exe" >&2; exit 1; }
for dll in $dlls; do
    grep -qw -- "$dll" <<<"$allowed" || { echo "FAIL: $exe needs $dll" >&2; exit 1; }
done
echo "imports: $(echo $dlls)"
