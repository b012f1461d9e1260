#!/usr/bin/env bash
# vuzure-publish as a publisher uses it: a key, a release in the formats the updater reads,
# each file signed so that the openssl command verifies it, the warnings about script blocks
# not safe to run twice, and the check of the live site over HTTP and FTP.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
demo_setup "$E2E_BUILD/e2e/linux_publish" "$E2E_BUILD"
publish="$E2E_BUILD/tools/publish/vuzure-publish"
work="$DEMO_WORK/publisher"
mkdir -p "$work/site" "$work/ftp"

echo "== keygen"
"$publish" keygen "$work/keys" >"$work/keygen.txt" || fail "keygen failed"
expect_eq "$(stat -c %a "$work/keys/release-key.pem")" 600 "the private key's mode"
keys=$(sed -n 's/^ReleaseKeys=//p' "$work/keygen.txt")
expect_eq "$keys" "$(openssl pkey -in "$work/keys/release-key.pem" -pubout -outform DER | base64 -w0)" \
  "the ReleaseKeys line"
"$publish" keygen "$work/keys" >/dev/null 2>&1 && fail "keygen overwrote an existing key"
openssl pkey -in "$work/keys/release-key.pem" -pubout -out "$work/pub.pem"

echo "== release"
printf '1005' >"$work/site/vVURuderevorod.ini"
printf '%s\n' "Versão 1.0.0.7:" "- relatórios" >"$work/notes.txt"
printf '%s\r\n' "create table t (id integer)" "" "insert into t values (1)" "" \
  "update pr010 set contador = contador + 1" "" "update pr010 set fone = '1'" "" "FIM" >"$work/script.sql"
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$work/VOG.exe" 1.0.0.7 1.0.0.7
"$publish" release --key "$work/keys/release-key.pem" --program "$work/VOG.exe" --target VOG.exe \
  --script "$work/script.sql" --tag base/0003 --notes "$work/notes.txt" \
  --site "$work/site" --ftp "$work/ftp" >"$work/release.txt" 2>"$work/release.err" ||
  fail "release failed: $(cat "$work/release.err")"
# The version file as the updater reads it: CR LF, ISO-8859-1, the number from the file version.
expect_eq "$(od -An -c "$work/site/vVUZure.ini" | tr -s ' ' | tr -d '\n')" \
  "$(printf '1007\r\nBASE/0003\r\nVers\343o 1.0.0.7:\r\n- relat\363rios\r\n' | od -An -c | tr -s ' ' | tr -d '\n')" \
  "the version file"
[ "$(grep -c $'\r$' "$work/site/vBASE0003.ini")" = "$(wc -l <"$work/site/vBASE0003.ini")" ] ||
  fail "the script is not in CR LF lines"
grep -q 'bloco 2 ("INSERT INTO T VALUES (1)"): um INSERT simples' "$work/release.err" ||
  fail "no warning about the plain INSERT: $(cat "$work/release.err")"
grep -q 'bloco 3 ("UPDATE PR010 SET CONTADOR = CONTADOR + 1"): um UPDATE que soma' "$work/release.err" ||
  fail "no warning about the UPDATE that adds"
grep -q 'bloco 4' "$work/release.err" && fail "a warning about a block safe to run twice"
(cd "$work/ftp" && sha256sum -c VOG.tmp.sha256 >/dev/null) || fail "the checksum file does not match"
cmp -s "$work/ftp/VOG.tmp" "$work/VOG.exe" || fail "the package is not the program"
# Signed by vuzure-publish, verified by the openssl command: the name, a line feed, the bytes.
for f in site/vVUZure.ini site/vBASE0003.ini site/vVURuderevorod.ini ftp/VOG.tmp; do
  { printf '%s\n' "$(basename "$f")"; cat "$work/$f"; } |
    openssl dgst -sha256 -verify "$work/pub.pem" -signature "$work/$f.sig" >/dev/null ||
    fail "openssl does not verify $f.sig"
done
# A release refuses a tag that names no script.
"$publish" release --key "$work/keys/release-key.pem" --program "$work/VOG.exe" --target VOG.exe \
  --script "$work/script.sql" --tag X/1 --site "$work/site" --ftp "$work/ftp" >/dev/null 2>"$work/tag.err" &&
  fail "a tag without BASE was accepted"
grep -q 'não começa com BASE' "$work/tag.err" || fail "the refused tag's reason: $(cat "$work/tag.err")"

echo "== verify a live site"
cp "$work/site/"* "$DEMO_SITE/"
cp "$work/ftp/"* "$DEMO_FTP/"
site=$VUZURE_UPDATE_SITE
server="127.0.0.1:$VUZURE_FTP_PORT"
verify() { (cd "$work" && "$publish" verify --keys "$1" --site "$site" --ftp "$server" --target VOG.exe); }
verify "$keys" >"$work/verify.txt" 2>&1 || fail "verify failed: $(cat "$work/verify.txt")"
grep -q 'Publicação de VOG.exe conferida' "$work/verify.txt" || fail "verify did not confirm"
grep -q 'VOG.tmp: assinatura conferida, versão 1007' "$work/verify.txt" || fail "the package was not checked"
verify "$DEMO_RELEASE_KEYS" >"$work/verify-other.txt" 2>&1 && fail "another key verified the release"
grep -q 'Arquivo vVURuderevorod.ini recusado: a assinatura vVURuderevorod.ini.sig não confere' \
  "$work/verify-other.txt" || fail "another key: $(cat "$work/verify-other.txt")"
printf 'x' >>"$DEMO_FTP/VOG.tmp"
verify "$keys" >"$work/verify-tampered.txt" 2>&1 && fail "a changed package verified"
grep -q 'VOG.tmp' "$work/verify-tampered.txt" || fail "the changed package: $(cat "$work/verify-tampered.txt")"
echo "PASSED"
