#!/usr/bin/env bash
# vuzure-publish as a publisher uses it: a key, a release in the formats the updater reads,
# each file signed so that the openssl command verifies it, the compressed package and the
# patches from earlier programs that zstd's own command turns back into the package, the
# warnings about script blocks not safe to run twice, and the check of the live site over HTTP
# and FTP.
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
# The programs installed in the field, as earlier releases left them.
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$work/VOG-1005.exe" 1.0.0.5 1.0.0.5
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$work/VOG-1006.exe" 1.0.0.6 1.0.0.4
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$work/VOG-again.exe" 1.0.0.6 1.0.0.6
"$E2E_ROOT/scripts/lib/make-versioned-exe" "$work/VOG-none.exe" 1.0.0.6 1.0.0.6 --no-version
"$publish" release --key "$work/keys/release-key.pem" --program "$work/VOG.exe" --target VOG.exe \
  --script "$work/script.sql" --tag base/0003 --notes "$work/notes.txt" \
  --previous "$work/VOG-1005.exe" --previous "$work/VOG-1006.exe" \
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
# zstd's own command gives the package back, byte for byte, within the windows the updater takes.
zstd -q -d --long=27 -c "$work/ftp/VOG.tmp.zst" | cmp -s - "$work/VOG.exe" ||
  fail "zstd -d does not give the package from VOG.tmp.zst"
for n in 1005 1006; do
  zstd -q -d --long=31 --patch-from="$work/VOG-$n.exe" -c "$work/ftp/VOG.tmp.$n.zstpatch" |
    cmp -s - "$work/VOG.exe" || fail "zstd --patch-from VOG-$n.exe does not give the package"
done
zstd -lv "$work/ftp/VOG.tmp.zst" | grep -q 'Decompressed Size: .*(16384 B)' ||
  fail "VOG.tmp.zst does not carry its content size: $(zstd -lv "$work/ftp/VOG.tmp.zst")"
expect_eq "$(sed -n 's/^  \(VOG.tmp[^:]*\): \([0-9.]*\) bytes.*/\1 \2/p' "$work/release.txt" | tr '\n' ' ')" \
  "VOG.tmp 16.384 VOG.tmp.zst $(stat -c %s "$work/ftp/VOG.tmp.zst" | sed ':a;s/\B[0-9]\{3\}\>/.&/;ta') VOG.tmp.1005.zstpatch $(stat -c %s "$work/ftp/VOG.tmp.1005.zstpatch") VOG.tmp.1006.zstpatch $(stat -c %s "$work/ftp/VOG.tmp.1006.zstpatch") " \
  "the sizes printed"
grep -Eq '^  VOG.tmp.zst: [0-9.]+ bytes, [0-9]+,[0-9]% do pacote$' "$work/release.txt" ||
  fail "no share of the package: $(cat "$work/release.txt")"
# Signed by vuzure-publish, verified by the openssl command: the name, a line feed, the bytes.
for f in site/vVUZure.ini site/vBASE0003.ini site/vVURuderevorod.ini ftp/VOG.tmp ftp/VOG.tmp.zst \
  ftp/VOG.tmp.1005.zstpatch ftp/VOG.tmp.1006.zstpatch; do
  { printf '%s\n' "$(basename "$f")"; cat "$work/$f"; } |
    openssl dgst -sha256 -verify "$work/pub.pem" -signature "$work/$f.sig" >/dev/null ||
    fail "openssl does not verify $f.sig"
done
# A release refuses a tag that names no script.
"$publish" release --key "$work/keys/release-key.pem" --program "$work/VOG.exe" --target VOG.exe \
  --script "$work/script.sql" --tag X/1 --site "$work/site" --ftp "$work/ftp" >/dev/null 2>"$work/tag.err" &&
  fail "a tag without BASE was accepted"
grep -q 'não começa com BASE' "$work/tag.err" || fail "the refused tag's reason: $(cat "$work/tag.err")"
# Previous programs that give no patch the updater could ask for: refused, nothing written.
while IFS='|' read -r first second reason; do
  rm -rf "$work/refused"
  "$publish" release --key "$work/keys/release-key.pem" --program "$work/VOG.exe" --target VOG.exe \
    --previous "$work/$first" ${second:+--previous "$work/$second"} \
    --site "$work/refused/site" --ftp "$work/refused/ftp" >/dev/null 2>"$work/previous.err" &&
    fail "--previous $first $second was accepted"
  grep -qF "$reason" "$work/previous.err" || fail "--previous $first $second: $(cat "$work/previous.err")"
  [ -e "$work/refused" ] && fail "--previous $first $second: files were written"
done <<ROWS
VOG-1006.exe|VOG-again.exe|Falhou: Os programas anteriores $work/VOG-1006.exe e $work/VOG-again.exe têm o mesmo número de versão (1006)
VOG-none.exe||Falhou: O programa anterior $work/VOG-none.exe não é um programa do Windows com versão de arquivo
notes.txt||Falhou: O programa anterior $work/notes.txt não é um programa do Windows com versão de arquivo
ROWS

echo "== verify a live site"
cp "$work/site/"* "$DEMO_SITE/"
cp "$work/ftp/"* "$DEMO_FTP/"
site=$VUZURE_UPDATE_SITE
server="127.0.0.1:$VUZURE_FTP_PORT"
verify() { (cd "$work" && "$publish" verify --keys "$1" --site "$site" --ftp "$server" --target VOG.exe); }
verify "$keys" >"$work/verify.txt" 2>&1 || fail "verify failed: $(cat "$work/verify.txt")"
grep -q 'Publicação de VOG.exe conferida' "$work/verify.txt" || fail "verify did not confirm"
grep -q 'VOG.tmp: assinatura conferida, versão 1007' "$work/verify.txt" || fail "the package was not checked"
grep -q 'VOG.tmp.zst: assinatura conferida, descompactado é o pacote' "$work/verify.txt" ||
  fail "VOG.tmp.zst was not checked: $(cat "$work/verify.txt")"
grep -q 'VOG.tmp.1005.zstpatch: assinatura conferida; não descompactado: falta --previous com o programa da versão 1005' \
  "$work/verify.txt" || fail "no note on the patch without its program: $(cat "$work/verify.txt")"
(cd "$work" && "$publish" verify --keys "$keys" --site "$site" --ftp "$server" --target VOG.exe \
  --previous VOG-1005.exe --previous VOG-1006.exe) >"$work/verify-previous.txt" 2>&1 ||
  fail "verify with the previous programs failed: $(cat "$work/verify-previous.txt")"
for n in 1005 1006; do
  grep -q "VOG.tmp.$n.zstpatch: assinatura conferida, aplicado a VOG-$n.exe dá o pacote" \
    "$work/verify-previous.txt" || fail "VOG.tmp.$n.zstpatch: $(cat "$work/verify-previous.txt")"
done
# A compressed file signed by the right key that does not give the package, and one unsigned.
cp "$DEMO_FTP/VOG.tmp.zst" "$work/good.zst"
zstd -q -19 -f -o "$DEMO_FTP/VOG.tmp.zst" "$work/VOG-1006.exe"
{ printf 'VOG.tmp.zst\n'; cat "$DEMO_FTP/VOG.tmp.zst"; } |
  openssl dgst -sha256 -sign "$work/keys/release-key.pem" -out "$DEMO_FTP/VOG.tmp.zst.sig"
verify "$keys" >"$work/verify-other-zst.txt" 2>&1 && fail "a .zst of another program verified"
grep -q 'Arquivo VOG.tmp.zst recusado: descompactado não dá os bytes do pacote' \
  "$work/verify-other-zst.txt" || fail "the other program's .zst: $(cat "$work/verify-other-zst.txt")"
cp "$work/good.zst" "$DEMO_FTP/VOG.tmp.zst"
verify "$keys" >"$work/verify-zst-sig.txt" 2>&1 && fail "a .zst with the wrong .sig verified"
grep -q 'Arquivo VOG.tmp.zst recusado: a assinatura VOG.tmp.zst.sig não confere' \
  "$work/verify-zst-sig.txt" || fail "the wrong .sig: $(cat "$work/verify-zst-sig.txt")"
rm "$DEMO_FTP/VOG.tmp.zst.sig"
verify "$keys" >"$work/verify-zst-nosig.txt" 2>&1 && fail "a .zst without .sig verified"
grep -q 'Arquivo VOG.tmp.zst recusado: a assinatura VOG.tmp.zst.sig não foi encontrada' \
  "$work/verify-zst-nosig.txt" || fail "the missing .sig: $(cat "$work/verify-zst-nosig.txt")"
cp "$work/ftp/VOG.tmp.zst.sig" "$DEMO_FTP/"
# A release that names fewer previous programs takes the older patches away.
"$publish" release --key "$work/keys/release-key.pem" --program "$work/VOG.exe" --target VOG.exe \
  --previous "$work/VOG-1006.exe" --site "$work/site" --ftp "$work/ftp" >"$work/release2.txt" 2>&1 ||
  fail "the second release failed: $(cat "$work/release2.txt")"
[ -e "$work/ftp/VOG.tmp.1005.zstpatch" ] || [ -e "$work/ftp/VOG.tmp.1005.zstpatch.sig" ] &&
  fail "the patch of a program no longer given stayed"
grep -q 'removido: VOG.tmp.1005.zstpatch, de uma versão anterior' "$work/release2.txt" ||
  fail "the removal was not said: $(cat "$work/release2.txt")"
verify "$DEMO_RELEASE_KEYS" >"$work/verify-other.txt" 2>&1 && fail "another key verified the release"
grep -q 'Arquivo vVURuderevorod.ini recusado: a assinatura vVURuderevorod.ini.sig não confere' \
  "$work/verify-other.txt" || fail "another key: $(cat "$work/verify-other.txt")"
printf 'x' >>"$DEMO_FTP/VOG.tmp"
verify "$keys" >"$work/verify-tampered.txt" 2>&1 && fail "a changed package verified"
grep -q 'VOG.tmp' "$work/verify-tampered.txt" || fail "the changed package: $(cat "$work/verify-tampered.txt")"
echo "PASSED"
