# Shared steps of the Windows program's database scenarios under Wine: the demo of
# e2e-lib.sh, with the Winelib Firebird client (tests/fixtures/gds32) beside the program,
# so that its own Firebird code runs against the test server.
. "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

GDS32_DLL=${VUZURE_GDS32_DLL:-}
if [ -z "$GDS32_DLL" ] || [ ! -f "$GDS32_DLL" ]; then
  echo "the Winelib gds32.dll is not built (winegcc missing?)"
  [ -n "${VUZURE_REQUIRE_WINDOWS_EXE:-}" ] && exit 1
  exit 77
fi

# Wine loads a file named gds32.dll that is not a PE image as a builtin library: the name
# the program asks for, in the program's folder, which the system's search looks in first.
install_gds32() { cp "$GDS32_DLL" "$DEMO_INSTALL/gds32.dll"; }

# db_query SQL: the rows of a query as "COLUMN value" lines, read in UTF-8.
db_query() {
  printf 'SET LIST ON;\n%s\n' "$1" |
    demo_isql -ch UTF8 "$DEMO_FB_SERVER:$DEMO_DB"
}

# db_column SQL COLUMN: the values of one column, one a line.
db_column() {
  db_query "$1" | awk -v c="$2" '$1 == c { $1 = ""; print substr($0, 2) }'
}

# serve_script TEXT-LINES...: the database script of tag BASE/0002, as the maker's site
# serves it: lines ended by CR LF, in ISO-8859-1.
serve_script() {
  crlf "$@" | iconv -f UTF-8 -t ISO-8859-1 >"$DEMO_SITE/vBASE0002.ini"
  demo_sign vBASE0002.ini
}

# The program's texts as the text front-end prints them.
ATTENTION_LINES=(
  'Attention box "Atenção": Não foi possivel se conectar com o banco de dados DataBase.'
  '| verifique se o arquivo de configuração ConfigPersonal.ini está configurado, '
  '| ou se o servidor Firebird está instalado. '
  '| Entre em contato com suporte para esclarecer qualquer dúvida.'
)

# expect_lines FILE LINES...: the lines follow one another in FILE, each whole (the Windows
# program's console ends its lines with CR LF).
expect_lines() {
  local file=$1
  shift
  local expected actual
  expected=$(printf '%s\n' "$@")
  actual=$(tr -d '\r' <"$file" | grep -F -x -A$(($# - 1)) -- "$1" | head -n $#) || true
  [ "$actual" = "$expected" ] || fail "expected the lines:
$expected
got:
$actual"
}

# hold_pr010_lock: another connection changes PR010's row and keeps its transaction open,
# so that any other change of that row meets a lock conflict; release_pr010_lock rolls it
# back. The holder is a separate isql session fed through a FIFO.
hold_pr010_lock() {
  local fifo="$DEMO_WORK/lock-input"
  rm -f "$fifo"
  mkfifo "$fifo"
  demo_isql "$DEMO_FB_SERVER:$DEMO_DB" \
    <"$fifo" >"$DEMO_WORK/lock.out" 2>&1 &
  echo $! >>"$DEMO_WORK/pids"
  exec 4>"$fifo"
  echo "UPDATE PR010 SET FONE = 'trancado';" >&4
  local probe
  for _ in $(seq 100); do
    probe=$(printf 'SET TRANSACTION NO WAIT;\nUPDATE PR010 SET FONE = FONE;\nROLLBACK;\n' |
      demo_isql "$DEMO_FB_SERVER:$DEMO_DB" 2>&1) || true
    case $probe in *"update conflicts"* | *"lock conflict"*) return 0 ;; esac
    sleep 0.1
  done
  fail "the row of PR010 could not be locked"
}

release_pr010_lock() {
  printf 'ROLLBACK;\nQUIT;\n' >&4
  exec 4>&-
}
