#!/usr/bin/env bash
# scripts/install-deps with the package tools replaced by stubs that only
# record their calls; dpkg-query stays the real one, so the first case asks
# this machine's package database.
#   install_deps_test.sh <source folder>
set -euo pipefail
src="${1:?source folder}"
script="$src/scripts/install-deps"
work="$(mktemp -d)"
trap 'command rm -rf "$work"' EXIT
failures=0

# Stubs for everything that installs or touches the system: the package
# managers, sudo, and the tools that write the service policy file.
stubs="$work/stubs"
mkdir -p "$stubs"
for tool in apt-get apt aptitude dpkg sudo tee chmod rm; do
  cat >"$stubs/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$work/calls"
exit 0
STUB
  chmod 755 "$stubs/$tool"
done

run_case() { # name, extra PATH entries first
  local name="$1" front="$2"
  : >"$work/calls"
  if ! PATH="$front:$stubs:$PATH" "$script" >"$work/out" 2>&1; then
    echo "FAIL [$name]: install-deps failed:"; cat "$work/out"
    failures=$((failures + 1))
    return 1
  fi
}

# 1. Everything is installed here: nothing may be started, not even sudo.
if run_case "all installed" "$stubs"; then
  if [ -s "$work/calls" ]; then
    echo "FAIL [all installed]: a package tool was started:"; cat "$work/calls"
    echo "Names dpkg-query does not report as installed:"
    sed -n '/^PKGS=(/,/^)/p' "$script" | sed '1d;$d' | tr ' ' '\n' | sed '/^$/d' | while read -r p; do
      dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed' || echo "  $p"
    done
    failures=$((failures + 1))
  fi
fi

# 2. One package reported missing (a dpkg-query in front of the real one):
#    the stubs see the install of exactly that package, so case 1 proves
#    something.
fake="$work/fake"
mkdir -p "$fake"
real_query="$(command -v dpkg-query)"
cat >"$fake/dpkg-query" <<FAKE
#!/bin/sh
for a in "\$@"; do
  [ "\$a" = socat ] && { echo "dpkg-query: no packages found matching socat" >&2; exit 1; }
done
exec "$real_query" "\$@"
FAKE
chmod 755 "$fake/dpkg-query"
if run_case "one missing" "$fake"; then
  expect_install="apt-get install -y -qq --no-install-recommends socat"
  if ! grep -qxF -e "$expect_install" -e "sudo $expect_install" "$work/calls"; then
    echo "FAIL [one missing]: expected '$expect_install', calls were:"; cat "$work/calls"
    failures=$((failures + 1))
  fi
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "install-deps: no package tool started when all is installed; only the missing package installed otherwise"
