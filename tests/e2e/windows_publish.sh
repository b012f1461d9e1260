#!/usr/bin/env bash
# The Windows publisher under Wine, as the maker runs it on its release machine: a key made with
# BCrypt that openssl reads, a release whose files are byte for byte the Linux publisher's and
# whose signatures openssl verifies, keys carried between the two systems, keys it must refuse,
# the check of a live site, and the Linux updater installing what it published.
E2E_BUILD=${1:?linux build folder}
WIN_PUBLISH=${2:?the Windows vuzure-publish.exe}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
demo_setup "$E2E_BUILD/e2e/windows_publish" "$E2E_BUILD"
publish="$E2E_BUILD/tools/publish/vuzure-publish"
work="$DEMO_WORK/publicação ção"
mkdir -p "$work"

# The Windows name of a path of this machine (Wine's drive Z: is the root).
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
# wpublish OUT ERR ARGS...: the Windows publisher, its output without the console's CR.
wpublish() {
  local out=$1 err=$2 status=0
  shift 2
  "$E2E_ROOT/scripts/lib/wine-run" "$WIN_PUBLISH" "$@" >"$out.raw" 2>"$err.raw" || status=$?
  tr -d '\r' <"$out.raw" >"$out"
  tr -d '\r' <"$err.raw" >"$err"
  return $status
}
verifies_all() { # verifies_all FOLDER PUBLIC_PEM: every .sig in FOLDER, by the openssl command
  local sig file n=0
  for sig in "$1"/*.sig; do
    file=${sig%.sig}
    { printf '%s\n' "$(basename "$file")"; cat "$file"; } |
      openssl dgst -sha256 -verify "$2" -signature "$sig" >/dev/null || fail "openssl does not verify $sig"
    n=$((n + 1))
  done
  [ "$n" -gt 0 ] || fail "no signature in $1"
}

echo "== the same answers to a wrong command line"
while IFS='|' read -r code args; do
  status=0
  # shellcheck disable=SC2086 # the row's arguments are split at blanks on purpose
  "$publish" $args >/dev/null 2>"$work/linux.err" </dev/null || status=$?
  expect_eq "$status" "$code" "the Linux exit code of '$args'"
  status=0
  # shellcheck disable=SC2086
  wpublish "$work/windows.out" "$work/windows.err" $args </dev/null || status=$?
  expect_eq "$status" "$code" "the Windows exit code of '$args'"
  cmp -s "$work/linux.err" "$work/windows.err" ||
    fail "'$args' answered differently: $(diff "$work/linux.err" "$work/windows.err")"
done <<ROWS
2|
2|sign
1|keygen
1|release --program VOG.exe
1|release --key
1|verify --keys x --site y --target VOG.exe --ftp z --package a/b
ROWS

echo "== keygen on Windows, in a folder with accents"
wpublish "$work/keygen.txt" "$work/keygen.err" keygen "$(winpath "$work/chaves do publicador")" ||
  fail "keygen failed: $(cat "$work/keygen.err")"
wkey="$work/chaves do publicador/release-key.pem"
grep -qF "Chave privada gravada em $(winpath "$wkey") (só o dono a lê" "$work/keygen.txt" ||
  fail "keygen's first line: $(cat "$work/keygen.txt")"
expect_eq "$(head -1 "$wkey")" "-----BEGIN PRIVATE KEY-----" "the key's form"
wkeys=$(sed -n 's/^ReleaseKeys=//p' "$work/keygen.txt")
expect_eq "$wkeys" "$(openssl pkey -in "$wkey" -pubout -outform DER | base64 -w0)" "the ReleaseKeys line"
openssl pkey -in "$wkey" -noout -text | grep -q 'NIST CURVE: P-256' || fail "openssl does not read a P-256 key"
openssl pkey -in "$wkey" -pubout -out "$work/wpub.pem"
wpublish "$work/again.txt" "$work/again.err" keygen "$(winpath "$work/chaves do publicador")" &&
  fail "keygen overwrote an existing key"
grep -q "^Falhou: Não foi possível criar .*release-key.pem (já existe" "$work/again.err" ||
  fail "the second keygen: $(cat "$work/again.err")"
expect_eq "$(sed -n 's/^ReleaseKeys=//p' "$work/keygen.txt")" \
  "$(openssl pkey -in "$wkey" -pubout -outform DER | base64 -w0)" "the key after the refused keygen"

echo "== the same release from both systems"
# Inputs: the program, two earlier ones for the patches, a script, notes, the updater's version file.
in="$work/entrada"
mkdir -p "$in"
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$in/VOG.exe" 1.0.0.7 1.0.0.7
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$in/VOG-1006.exe" 1.0.0.6 1.0.0.6
printf '%s\n' "Versão 1.0.0.7:" "- relatórios" >"$in/notas.txt"
cp "$DEMO_WORK/vBASE0002.sql" "$in/script.sql"
for side in linux windows; do
  mkdir -p "$work/$side/site"
  printf '1005' >"$work/$side/site/vVURuderevorod.ini"
done
"$publish" release --key "$DEMO_WORK/keys/release-key.pem" --program "$in/VOG.exe" --target VOG.exe \
  --script "$in/script.sql" --tag BASE/0002 --notes "$in/notas.txt" --previous "$in/VOG-1006.exe" \
  --site "$work/linux/site" --ftp "$work/linux/ftp" >"$work/linux.txt" 2>&1 ||
  fail "the Linux release failed: $(cat "$work/linux.txt")"
wpublish "$work/windows.txt" "$work/windows.err" release --key "$(winpath "$wkey")" \
  --program "$(winpath "$in/VOG.exe")" --target VOG.exe --script "$(winpath "$in/script.sql")" \
  --tag BASE/0002 --notes "$(winpath "$in/notas.txt")" --previous "$(winpath "$in/VOG-1006.exe")" \
  --site "$(winpath "$work/windows/site")" --ftp "$(winpath "$work/windows/ftp")" ||
  fail "the Windows release failed: $(cat "$work/windows.err")"
grep -qF "Versão 1.0.0.7 (1007) de VOG.exe publicada e conferida:" "$work/windows.txt" ||
  fail "the Windows release's report: $(cat "$work/windows.txt")"
grep -qF "  site: $(winpath "$work/windows/site")\\vVUZure.ini e " "$work/windows.txt" ||
  fail "the Windows paths in the report: $(cat "$work/windows.txt")"
# Everything but the signatures (ECDSA is randomised) is the same bytes.
expect_eq "$(cd "$work/windows" && find site ftp -type f ! -name '*.sig' | sort | tr '\n' ' ')" \
  "$(cd "$work/linux" && find site ftp -type f ! -name '*.sig' | sort | tr '\n' ' ')" "the files published"
for f in $(cd "$work/linux" && find site ftp -type f ! -name '*.sig'); do
  cmp -s "$work/linux/$f" "$work/windows/$f" || fail "$f differs between the Linux and the Windows release"
  [ -f "$work/windows/$f.sig" ] || [ "$f" = ftp/VOG.tmp.sha256 ] || fail "$f has no signature"
done
ls "$work/windows/ftp/VOG.tmp.zst" "$work/windows/ftp/VOG.tmp.1006.zstpatch" >/dev/null ||
  fail "the Windows release made no compressed package or patch"
verifies_all "$work/windows/site" "$work/wpub.pem"
verifies_all "$work/windows/ftp" "$work/wpub.pem"

echo "== keys across systems"
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/openssl-pkcs8.pem" 2>/dev/null
openssl ecparam -name prime256v1 -genkey -out "$work/openssl-sec1.pem"
for key in "$work/openssl-pkcs8.pem" "$work/openssl-sec1.pem" "$DEMO_WORK/keys/release-key.pem"; do
  rm -rf "$work/across"
  wpublish "$work/across.txt" "$work/across.err" release --key "$(winpath "$key")" \
    --program "$(winpath "$in/VOG.exe")" --target VOG.exe \
    --site "$(winpath "$work/across/site")" --ftp "$(winpath "$work/across/ftp")" ||
    fail "the Windows publisher with $(basename "$key"): $(cat "$work/across.err")"
  openssl pkey -in "$key" -pubout -out "$work/across-pub.pem"
  verifies_all "$work/across/site" "$work/across-pub.pem"
  verifies_all "$work/across/ftp" "$work/across-pub.pem"
done
rm -rf "$work/across"
"$publish" release --key "$wkey" --program "$in/VOG.exe" --target VOG.exe \
  --site "$work/across/site" --ftp "$work/across/ftp" >"$work/across.txt" 2>&1 ||
  fail "the Linux publisher with the Windows key: $(cat "$work/across.txt")"
verifies_all "$work/across/ftp" "$work/wpub.pem"

echo "== keys refused, nothing written"
head -c 120 "$wkey" >"$work/truncada.pem"
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out "$work/p384.pem" 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/rsa.pem" 2>/dev/null
openssl pkey -in "$wkey" -aes256 -passout pass:segredo -out "$work/cifrada.pem"
openssl ec -in "$work/openssl-sec1.pem" -aes256 -passout pass:segredo -out "$work/cifrada-sec1.pem" 2>/dev/null
while IFS='|' read -r name reason; do
  for side in linux windows; do
    rm -rf "$work/refused"
    status=0
    if [ $side = linux ]; then
      "$publish" release --key "$work/$name" --program "$in/VOG.exe" --target VOG.exe \
        --site "$work/refused/site" --ftp "$work/refused/ftp" >"$work/refused.txt" \
        2>"$work/refused.err" </dev/null || status=$?
    else
      wpublish "$work/refused.txt" "$work/refused.err" release --key "$(winpath "$work/$name")" \
        --program "$(winpath "$in/VOG.exe")" --target VOG.exe \
        --site "$(winpath "$work/refused/site")" --ftp "$(winpath "$work/refused/ftp")" \
        </dev/null || status=$?
    fi
    [ $status -ne 0 ] || fail "$side accepted the key $name"
    key=$work/$name
    [ $side = windows ] && key=$(winpath "$key")
    expect_eq "$(cat "$work/refused.err")" "Falhou: A chave $key $reason" "$side's reason for $name"
    [ -e "$work/refused" ] && fail "$side wrote files with the key $name"
  done
done <<ROWS
truncada.pem|não é uma chave privada PEM
p384.pem|é de outra curva, não P-256
rsa.pem|não é uma chave ECDSA
cifrada.pem|está cifrada com senha; o publicador lê só chaves sem senha (openssl pkey -in CHAVE -out NOVA)
cifrada-sec1.pem|está cifrada com senha; o publicador lê só chaves sem senha (openssl pkey -in CHAVE -out NOVA)
ROWS

echo "== verify on Windows against the servers"
cp "$work/windows/site/"* "$DEMO_SITE/"
cp "$work/windows/ftp/"* "$DEMO_FTP/"
server="127.0.0.1:$VUZURE_FTP_PORT"
(cd "$work" && wpublish "$work/verify.txt" "$work/verify.err" verify --keys "$wkeys" \
  --site "$VUZURE_UPDATE_SITE" --ftp "$server" --target VOG.exe) ||
  fail "verify failed: $(cat "$work/verify.txt" "$work/verify.err")"
grep -q 'VOG.tmp: assinatura conferida, versão 1007' "$work/verify.txt" ||
  fail "the package was not checked: $(cat "$work/verify.txt")"
grep -q 'Publicação de VOG.exe conferida' "$work/verify.txt" || fail "verify did not confirm"
(cd "$work" && wpublish "$work/verify-other.txt" "$work/verify-other.err" verify \
  --keys "$DEMO_RELEASE_KEYS" --site "$VUZURE_UPDATE_SITE" --ftp "$server" --target VOG.exe) &&
  fail "another key verified the release"
grep -q 'Arquivo vVURuderevorod.ini recusado: a assinatura vVURuderevorod.ini.sig não confere' \
  "$work/verify-other.err" || fail "another key: $(cat "$work/verify-other.txt" "$work/verify-other.err")"

echo "== the Linux updater installs the Windows publisher's release"
export VUZURE_RELEASE_KEYS=$wkeys
run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.7 30 || fail "VOG.exe was not replaced by 1.0.0.7"
expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
wait_until_quiet 30 || fail "the swap script's processes did not end"
echo "PASSED"
