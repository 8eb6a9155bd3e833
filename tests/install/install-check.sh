#!/usr/bin/env bash
# install-check.sh BUILD_DIR [SQLITE_ODBC_DRIVER]
#
# Installs the build into a temporary prefix, moves the tree elsewhere and runs
# the installed program from a third folder: --version, the report on a sample
# it writes itself and on the default sample, the default command loading the
# installed module, and (with the driver) the installed stand-in extension over
# ODBC. Every loaded object must come from the tree, never from BUILD_DIR;
# nothing may appear on standard error that the README does not promise, even
# without XDG_RUNTIME_DIR. The manual page and the completion must know every
# option the help lists. Only the temporary folder is removed.
set -euo pipefail
build=$(cd "$1" && pwd)
driver=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
# Where it is installed is not where it runs: a tree moved as a whole still works.
mv "$tmp/prefix" "$tmp/tree"
tree=$tmp/tree
bin=$tree/bin/expedicao
for f in bin/expedicao lib/expedicao/libexpedicao.so lib/expedicao/libexpedicao_standin.so \
         share/man/man1/expedicao.1 share/bash-completion/completions/expedicao; do
  [ -e "$tree/$f" ] || fail "$f is not installed"
done

# No binary names the build folder (or any absolute folder, or the current
# one) to look in.
while IFS= read -r elf; do
  runpath=$(readelf -d "$elf" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
  [ -n "$runpath" ] || continue
  case ":$runpath:" in
    *:/*) fail "$elf looks for libraries in an absolute folder: $runpath" ;;
    *::*) fail "$elf looks for libraries in the current folder (an empty entry): $runpath" ;;
  esac
done < <(find "$tree" -type f \( -name '*.so' -o -path '*/bin/*' \))

mkdir "$tmp/elsewhere" "$tmp/data"
cd "$tmp/elsewhere"
# The user's environment, less what could point the loader or Qt at the build.
run() {
  env -u LD_LIBRARY_PATH -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
      -u QT_PLUGIN_PATH -u EXPEDICAO_USER -u ODBCSYSINI -u ODBCINI \
      XDG_DATA_HOME="$tmp/data" EXPEDICAO_PASSWORD=expedicao LD_DEBUG=libs LD_DEBUG_OUTPUT="$tmp/ld" \
      setsid "$bin" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
}
# Every object the loader opened for the last run.
loaded_from_build() {
  cat "$tmp"/ld.* | grep -F "$build" | head -3 || true
  rm -f "$tmp"/ld.*
}
expect() { # expect STATUS DESCRIPTION: the last run's status, and its standard error empty
  local status=$1; shift
  [ "$got" -eq "$status" ] || { cat "$tmp/err" >&2; fail "$*: exit status $got, not $status"; }
  local stray; stray=$(loaded_from_build)
  [ -z "$stray" ] || fail "$*: loaded from the build folder: $stray"
}

got=0; run --version || got=$?
expect 0 "--version"
version=$(cat "$tmp/out")
[[ $version =~ ^expedicao\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
[ ! -s "$tmp/err" ] || fail "--version wrote to standard error: $(cat "$tmp/err")"
for command in report sql sample-db run; do
  got=0; run "$command" --version || got=$?
  expect 0 "$command --version"
  [ "$(cat "$tmp/out")" = "$version" ] || fail "$command --version printed '$(cat "$tmp/out")'"
done

sample=$tmp/amostra.db
got=0; run sample-db --out "$sample" --boxes 0 || got=$?
expect 0 "sample-db"

# The report on a file, its rows on standard output and nothing else.
got=0; run report --db "$sample" --user DEMO --packing-list 500 --rows || got=$?
expect 0 "report --rows"
grep -q $'^123\t500\t' "$tmp/out" || fail "report --rows: no row of packing list 500"
[ ! -s "$tmp/err" ] || fail "report --rows wrote to standard error: $(cat "$tmp/err")"

# A printed report needs Qt's GUI side, its fonts and platform plugin: still
# nothing on standard error without XDG_RUNTIME_DIR.
got=0; run report --db "$sample" --user DEMO --packing-list 500 --pdf "$tmp/500.pdf" || got=$?
expect 0 "report --pdf"
[ -s "$tmp/500.pdf" ] || fail "report --pdf wrote no file"
[ ! -s "$tmp/err" ] || fail "report --pdf wrote to standard error: $(cat "$tmp/err")"

# Without --db the sample in the user's data folder, named. (Writing it on the
# first start is the tests' business; here the small one stands in for it.)
mkdir -p "$tmp/data/expedicao" && cp "$sample" "$tmp/data/expedicao/amostra.db"
got=0; run report --packing-list 500 --rows || got=$?
expect 0 "report on the default sample"
grep -q $'^123\t500\t' "$tmp/out" || fail "report on the default sample: no row of packing list 500"
grep -q "using the sample database $tmp/data/expedicao/amostra.db" "$tmp/err" ||
  fail "report on the default sample does not say so: $(cat "$tmp/err")"

# The default command loads the installed module, not one of the build.
got=0; run --db "$sample" --user DEMO || got=$?
expect 0 "run"
grep -q "Module $tree/lib/expedicao/libexpedicao.so loaded" "$tmp/out" ||
  fail "run did not load the installed module: $(head -3 "$tmp/out")"

# The installed stand-in extension, loaded by the SQLite ODBC driver.
if [ -n "$driver" ]; then
  got=0
  run report --odbc "DRIVER=$driver;Database=$sample;StepAPI=1;LoadExt=$tree/lib/expedicao/libexpedicao_standin.so;" \
      --user DEMO --packing-list 500 --rows || got=$?
  expect 0 "report over ODBC"
  grep -q $'^123\t500\t' "$tmp/out" || fail "report over ODBC: no row of packing list 500"
fi

# Every option of every command's help, in the manual page and the completion.
manual=$tree/share/man/man1/expedicao.1
completion=$tree/share/bash-completion/completions/expedicao
for command in run report sql sample-db; do
  got=0; run "$command" --help || got=$?
  expect 0 "$command --help"
  grep -q "^\.SS \"$command\"" "$manual" || fail "the manual has no section $command"
  for option in $(grep -o -- '--[a-z][a-z0-9-]*' "$tmp/out" | sort -u); do
    grep -qF -- "${option//-/\\-}" "$manual" || fail "the manual lacks $command $option"
    grep -qF -- "$option" "$completion" || fail "the completion lacks $command $option"
  done
done

# The completion as bash runs it: commands, a command's options, files after --db.
completions() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _expedicao;
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
[ "$(completions expedicao rep)" = report ] || fail "completion of a command: $(completions expedicao rep)"
completions expedicao report --packing | grep -qx -- --packing-list || fail "completion of report's options"
touch amostra-x.db
[ "$(completions expedicao sql --db amostra-x)" = amostra-x.db ] || fail "completion of a file after --db"
[ -z "$(completions expedicao report --order '')" ] || fail "completion after an option that takes a code"
echo "install-check: the installed tree runs from $tree" >&2
