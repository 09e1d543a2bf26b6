#!/usr/bin/env bash
# Builds the Debian package from this build with scripts/package.sh and inspects it:
# its fields and dependencies, that every program, plug-in library and table of the
# suite is in /opt/tolmar and nothing lies outside /opt/tolmar, /usr/bin and /usr/share,
# the desktop entries (desktop-file-validate), icons and D-Bus activation files; then
# unpacks it into a private root and runs the packaged `tolmar` through /usr/bin there:
# it finds its program folder, and nothing it runs writes into that folder.
#
#   package-test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail

source_dir=$1
build_dir=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# A missing tool is an oracle missing: a failure under CI, a skip (77) elsewhere.
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  if [ -n "${CI:-}" ]; then echo "FAIL: $1 is not installed" >&2; exit 1; fi
  echo "SKIP: $1 is not installed" >&2
  exit 77
}
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate strip; do need "$tool"; done

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmar-package-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

deb=$(bash "$source_dir/scripts/package.sh" --build-dir "$build_dir" --output "$work" --no-build | tail -n 1)
if [ ! -f "$deb" ]; then
  echo "FAIL: scripts/package.sh wrote no package" >&2
  exit 1
fi
version=$("$build_dir/bin/tolmar" --version | sed -n '1s/^tolmar (Tolmar PACS) //p')
[ "$(basename "$deb")" = "tolmar-pacs_${version}_amd64.deb" ] || fail "package named $(basename "$deb")"

# --- control fields
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tolmar-pacs ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), tolmar says $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
# Linked (found by dpkg-shlibdeps) and loaded at run time (named by the script).
for package in libc6 libqt6core6 libqt6widgets6 libqt6sql6 libdcmtk17 libjpeg62-turbo libodbc2 \
  libqt6sql6-odbc unixodbc libsqliteodbc odbc-postgresql dbus fonts-noto-cjk; do
  grep -Eq "(^|[ ,|])$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# Every dependency can be met on this machine, which has the suite's run-time packages.
if [ "$(id -u)" = 0 ]; then
  dpkg --dry-run -i "$deb" >"$work/dry-run.log" 2>&1 || { cat "$work/dry-run.log" >&2; fail "dpkg --dry-run -i"; }
fi

# --- contents
dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb -c"
paths=$(awk '{print $6}' "$work/contents" | sed 's|^\./|/|')
while read -r path; do
  case $path in
    /|/opt/|/usr/|/usr/bin/|/usr/share/) ;;
    /opt/tolmar/*|/usr/bin/*|/usr/share/*) ;;
    *) fail "outside /opt/tolmar, /usr/bin and /usr/share: $path" ;;
  esac
done <<<"$paths"
awk '$2 != "root/root" {print "FAIL: not owned by root: " $0; bad = 1} END {exit bad}' "$work/contents" >&2 ||
  failures=$((failures + 1))
mode_of() { awk -v p="./$1" '$6 == p {print $1}' "$work/contents"; }
for program in Stowmark Pictorium Reporter tolmar tolmar-full Relayhouse Capturon Pellicor; do
  [ "$(mode_of opt/tolmar/$program)" = "-rwxr-xr-x" ] || fail "program $program: '$(mode_of opt/tolmar/$program)'"
done
for file in libPixcodec.so libPixcodecDcmtk.so libPixdecode.so libTmRegTab.so libTmGate.so libTmBCode.so libTmTrigger.so \
  CONFIG.INI IMGINFO.db SOPCLASS.db scripts/setup-database.sh scripts/setup-odbc.sh; do
  [ -n "$(mode_of opt/tolmar/$file)" ] || fail "/opt/tolmar/$file is missing"
done
# Whatever else the build put into its program folder as a program or plug-in library.
for path in "$build_dir"/bin/*; do
  name=$(basename "$path")
  case $name in *_*|tolmar-imginfo) continue ;; esac
  if [ -f "$path" ] && [ -x "$path" ] && [ "$(head -c 4 "$path" | od -An -c | tr -d ' ')" = '177ELF' ]; then
    [ -n "$(mode_of "opt/tolmar/$name")" ] || fail "$name of the program folder is not packaged"
  fi
done
# Every language file the build made.
for path in "$build_dir"/bin/*.qm; do
  [ -f "$path" ] || continue
  [ -n "$(mode_of "opt/tolmar/$(basename "$path")")" ] || fail "language file $(basename "$path") is not packaged"
done
# Test programs and the build's tools stay out.
if grep -Eq '^/opt/tolmar/[^/]*_|tolmar-imginfo$' <<<"$paths"; then fail "test programs packaged"; fi
grep -q '^l.* \./usr/bin/tolmar -> \.\./\.\./opt/tolmar/tolmar$' "$work/contents" ||
  fail "/usr/bin/tolmar is not a link to ../../opt/tolmar/tolmar"
[ -n "$(mode_of usr/share/man/man1/tolmar.1.gz)" ] || fail "manual page missing"

# --- unpacked: desktop entries, icons, D-Bus activation
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
zcat "$root/usr/share/man/man1/tolmar.1.gz" | grep -q '^\.TH TOLMAR 1' || fail "manual page is not tolmar(1)"
entries=0
for entry in "$root"/usr/share/applications/*.desktop; do
  [ -f "$entry" ] || continue
  entries=$((entries + 1))
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root$exec_program" ] || fail "$(basename "$entry") starts $exec_program, not in the package"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".* >/dev/null 2>&1 || fail "icon $icon missing"
done
for program in Stowmark Pictorium Reporter; do
  grep -lq "^Exec=/opt/tolmar/$program\( \|$\)" "$root"/usr/share/applications/*.desktop ||
    fail "no desktop entry starts $program"
done
pictorium_entry=$(grep -l '^Exec=/opt/tolmar/Pictorium' "$root"/usr/share/applications/*.desktop | head -n 1)
grep -Eq '^MimeType=(.*;)?application/dicom;' "$pictorium_entry" || fail "Pictorium is not registered for application/dicom"
grep -Eq '^Exec=/opt/tolmar/Pictorium %[fFuU]$' "$pictorium_entry" || fail "Pictorium's entry does not pass the file"
services=0
for service in "$root"/usr/share/dbus-1/services/*.service; do
  [ -f "$service" ] || continue
  services=$((services + 1))
  name=$(sed -n 's/^Name=//p' "$service")
  [ "$name.service" = "$(basename "$service")" ] || fail "$(basename "$service") names $name"
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$service")
  case $program in /opt/tolmar/*) ;; *) fail "$(basename "$service") starts $program" ;; esac
  [ -x "$root$program" ] || fail "$(basename "$service") starts $program, not in the package"
done
for name in TolmarPacs.Relayhouse TolmarPacs.Pictorium; do
  [ -f "$root/usr/share/dbus-1/services/$name.service" ] || fail "no D-Bus activation file for $name"
done

# --- the packaged tool in the private root, started through its /usr/bin link
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
snapshot() { (cd "$root/opt/tolmar" && find . -printf '%p %s %m %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
snapshot >"$work/before"
out=$("$root/usr/bin/tolmar" --version) || fail "tolmar --version from the package"
grep -qx "program folder: $root/opt/tolmar/" <<<"$out" || fail "tolmar --version: $out"
"$root/usr/bin/tolmar" make-demo "$work/demo" --slices 3 >/dev/null || fail "packaged tolmar make-demo"
"$root/usr/bin/tolmar" scan --full "$work/demo" >/dev/null || fail "packaged tolmar scan --full"
"$root/usr/bin/tolmar" render "$work/demo/CT/IM0001.dcm" "$work/ct.png" || fail "packaged tolmar render"
"$root/usr/bin/tolmar" export "$work/demo/CT" --format jpeg "$work/export" >/dev/null || fail "packaged tolmar export"
snapshot >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "running the packaged tool changed /opt/tolmar"

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): $(wc -l <"$work/contents") entries, $entries desktop entries, $services D-Bus services"
