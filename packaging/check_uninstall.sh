#!/bin/sh
# check_uninstall.sh CMAKE BUILD_DIR UNINSTALL: installs the build into a scratch prefix that
# already holds someone else's files, uninstalls it, and finds only those files left. Then
# checks that a list reaching outside the prefix is refused before anything is removed.
set -eu
cmake=$1 build=$2 uninstall=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check_uninstall: $*"; exit 1; }

# Someone else's files, in folders the install also writes to.
mkdir -p "$prefix/bin" "$prefix/share/applications"
echo other > "$prefix/bin/other-tool"
echo other > "$prefix/share/applications/other.desktop"
before=$(cd "$prefix" && find . | sort)

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -e "$prefix/bin/pellory" ] || fail "the install wrote no bin/pellory"
"$uninstall" "$prefix" >/dev/null
after=$(cd "$prefix" && find . | sort)
[ "$before" = "$after" ] || fail "left behind or removed: $(printf '%s\n%s\n' "$before" "$after" | sort | uniq -u | tr '\n' ' ')"

# A list that names a file outside the prefix is refused, and nothing is removed.
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
outside=$(mktemp)
trap 'rm -rf "$prefix" "$outside"' EXIT
printf 'bin/pellory-dump\n../%s\n' "$(basename "$outside")" >> "$prefix/libexec/pellory/installed-files"
if "$uninstall" "$prefix" >/dev/null 2>&1; then fail "a list reaching outside the prefix was followed"; fi
[ -e "$outside" ] || fail "a file outside the prefix was removed"
[ -e "$prefix/bin/pellory-dump" ] || fail "files were removed before the list was checked"
echo "uninstall removes exactly what the install wrote"
