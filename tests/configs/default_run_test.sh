#!/usr/bin/env bash
# Runs the shipped configurations with velt as root and as a fresh user, reads
# summary.txt back from each bundle and checks: every area whose tools or
# files exist here yields a file; each row of areas.tsv whose tool or file
# this machine has yields its file with the content it names, and each row
# whose tool is missing is explained in the summary; every omission means
# "not present here" (or, for the user, not readable by it); no shell
# complaint was collected; a proxy password in the environment reaches the
# bundle masked only; manifest.json follows its schema; the clear preview names only the VPN client's rotated
# logs and clears nothing.
# usage: default_run_test.sh VELT INSTALL_DIR
set -uo pipefail
velt=$1 install=$2 failures=0 user=""
areas=$(dirname "$0")/areas.tsv schema=$(dirname "$0")/../../docs/manifest.schema.json
# Planted in velt's own environment: the proxy area reads it from there.
planted=PlantedProxySecret7
proxy="http://velt:$planted@proxy.invalid:3128"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C
work=$(mktemp -d /tmp/velt-configs-XXXXXX) && chmod 755 "$work"
trap 'rm -rf "$work"; [ -z "$user" ] || userdel "$user"' EXIT
fail() { echo "FAIL ($who): $*"; failures=$((failures + 1)); }

# One record per line: AREA title / INC title name / OMIT title id name reason.
summary() {
  unzip -p "$1" summary.txt | tr -d '\r' | awk '
    function flush() { if (r != "") print r; r = "" }
    function cell(s) { sub(/ +$/, "", s); return s }
    /^=====/ { flush(); getline; title = substr($0, 1, length($0) - 1); print "AREA\t" title; next }
    /^Files (Included|Omitted)/ { section = $0 ~ /Omitted/ ? "OMIT" : "INC"; next }
    /^ID / { column = index($0, "Reason Omitted"); next }
    /^-+$/ || /^Notes:/ || /^$/ { flush(); if (!/^-/) section = ""; next }
    section == "INC" && /^[^ ]/ { split($0, f, / +/); print "INC\t" title "\t" f[2] }
    section == "OMIT" && /^[^ ]/ { flush(); split($0, f, / +/); r = "OMIT\t" title "\t" f[1] "\t" f[2] "\t" cell(substr($0, column)) }
    section == "OMIT" && /^ / && r != "" { c = cell(substr($0, column)); if (c != "") r = r " " c }'
}

# Whether this machine has what a row of areas.tsv probes for.
has() {
  case $1 in
    -) true ;;
    /*) [ -e "$1" ] ;;
    *) command -v "$1" >/dev/null ;;
  esac
}

# Whether the summary records (file $1) omit something of ID $2 for the reason $3.
omitted() {
  awk -F '\t' -v id="$2" -v reason="$3" '$1 == "OMIT" && $3 == id && $5 == reason { found = 1 } END { exit !found }' "$1"
}

# (No grep -q after a pipe here: with pipefail, the writer it stops early
# would count as failed.)
content() {  # bundle summary-records
  local id file probe owner pattern
  while IFS=$'\t' read -r id file probe owner pattern; do
    case $id in '' | '#'*) continue ;; esac
    if has "$probe"; then
      [ "$owner" = all ] || [ "$who" = root ] || continue
      unzip -p "$1" "$file" 2>/dev/null | tr -d '\r' | grep -a -E -e "$pattern" >/dev/null ||
        fail "$id: $file is missing or does not match /$pattern/"
    elif [ "${probe#/}" != "$probe" ]; then
      omitted "$2" "$id" "No file found with path matching: $probe" ||
        fail "$id: $probe is not here, and the summary does not say so"
    else
      omitted "$2" "$id" "Failed to execute $probe" ||
        unzip -p "$1" "$file" 2>/dev/null | grep -a -F -e "$probe is not installed here" >/dev/null ||
        fail "$id: $probe is not installed, and neither the summary nor $file says so"
    fi
  done <"$areas"
}

check() {  # who home run-prefix...
  who=$1 home=$2; shift 2
  local dir=$work/$who vpn=$home/.local/state/velt-vpn
  mkdir -p "$dir" "$vpn" && touch "$vpn/client.log" "$vpn/client.log.1"
  [ "$who" = root ] || chown -R "$who" "$dir" "$home"
  "$@" "$velt" collect --include-system-logs --install-dir "$install" --bundle "$dir/b.zip" >"$dir/out" 2>&1 ||
    fail "velt collect failed: $(tail -n 3 "$dir/out")"
  summary "$dir/b.zip" >"$dir/s"
  unzip -p "$dir/b.zip" manifest.json | python3 -c 'import json, sys, jsonschema
m = json.load(sys.stdin)
jsonschema.validate(m, json.load(open(sys.argv[1])), cls=jsonschema.Draft202012Validator)
paths = [f["path"] for f in m["files"]]
assert len(paths) == len(set(paths)), "a file is listed twice"' "$schema" ||
    fail "manifest.json does not follow docs/manifest.schema.json"
  for xml in "$install"/xml/config/*.xml; do
    title=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$xml") present=""
    grep -qxF "AREA	$title" "$dir/s" || fail "no block for $title"
    while read -r probe; do
      if command -v "$probe" >/dev/null || compgen -G "$probe" >/dev/null; then present=$probe; fi
    done < <(sed -n 's:.*<args>\([^ <]*\).*:\1:p; s:.*<loc[^>]*>\(/[^<]*\)</loc>.*:\1:p' "$xml")
    [ -z "$present" ] || grep -q "^INC	$title	" "$dir/s" || fail "$title yields no file although $present is here"
  done
  while IFS=$'\t' read -r _ title _ name reason; do
    case $reason in
      "No file found with path matching:"* | *" not found on client machine.") ;;
      "Failed to execute "*) ! command -v "${reason#Failed to execute }" >/dev/null || fail "$title: $reason, yet it is installed" ;;
      *) { [ "$who" != root ] && ! "$@" test -r "$(dirname "${reason%% *}")/$name"; } || fail "$title: $name omitted: $reason" ;;
    esac
  done < <(grep '^OMIT' "$dir/s")
  [ "$(grep -c -E '^INC	VPN Client	client\.log(\.1)?$' "$dir/s")" = 2 ] || fail "the VPN client's logs in $vpn were not both collected"
  local complaints
  complaints=$(unzip -p "$dir/b.zip" -x summary.txt |
    grep -a -E '^(/bin/)?(ba|da)?sh: (line )?[0-9]+: |^(timeout|xargs|env): .*(failed to run|No such file)' | head -n 3)
  [ -z "$complaints" ] || fail "a shell's complaint was collected: $complaints"
  ! unzip -p "$dir/b.zip" | grep -a "$planted" >/dev/null || fail "the planted proxy password reached the bundle"
  content "$dir/b.zip" "$dir/s"

  echo no | "$@" "$velt" clear --include-system-logs --install-dir "$install" >"$dir/clear" 2>&1
  local others
  others=$(grep '^ ' "$dir/clear" | grep -o '/[^[:space:]()"]*' | grep -v -e "^/var/log/velt-vpn/" -e "^$vpn/")
  [ -z "$others" ] || fail "the clear preview names more than the VPN client's files: $others"
  { grep -q "$vpn/client.log.1" "$dir/clear" && ! grep -q -E "$vpn/client\.log([^.]|$)" "$dir/clear"; } ||
    fail "the clear preview does not name exactly the rotated VPN client log: $(cat "$dir/clear")"
  { [ -e "$vpn/client.log" ] && [ -e "$vpn/client.log.1" ]; } || fail "answering no to the clear preview deleted files"
}

if [ "$(id -u)" = 0 ]; then
  check root "$work/root-home" env HOME="$work/root-home" http_proxy="$proxy"
  user=veltcfg$$ && useradd -M -d "$work/user-home" -s /usr/sbin/nologin "$user" || exit 1
  check "$user" "$work/user-home" runuser -u "$user" -- env HOME="$work/user-home" PATH="$PATH" http_proxy="$proxy"
else
  echo "not root: the runs as root and as a user made with useradd are skipped; running as $(id -un)"
  check "$(id -un)" "$work/home" env HOME="$work/home" http_proxy="$proxy"
fi
if [ "$failures" != 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
