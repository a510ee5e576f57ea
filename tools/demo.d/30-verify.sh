# Verification of signed suites: a root in the sandbox's device policy, an
# intermediate CA and a signer made with openssl, a JAR signed with
# "openssl dgst -sha1 -sign", and what the library makes of it.
echo "== suite verification"
v="$sandbox/demo-verify"
# The device policy, and the directory where the library keeps its sealed copy.
mkdir -p "$v/src" "$J2ME_POLICY_DIR/.policy" "$J2ME_SECURITY_DIR"
(
  cd "$v"
  printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > ca.ext
  printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n' > leaf.ext
  openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -subj "/C=FI/O=Demo Operator/CN=Demo Root" \
    -days 3650 -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
    -out root.pem 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout ca.key -subj "/C=FI/O=Demo Operator/CN=Demo CA" -out ca.csr 2>/dev/null
  openssl x509 -req -in ca.csr -CA root.pem -CAkey root.key -set_serial 2 -days 3650 -extfile ca.ext -out ca.pem 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout signer.key -subj "/C=FI/L=Espoo/O=Demo Games/CN=Demo Signer" \
    -out signer.csr 2>/dev/null
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -set_serial 0x1234 -days 365 -extfile leaf.ext \
    -out signer.pem 2>/dev/null
)
demo_der64() { openssl x509 -in "$1" -outform DER | base64 -w0; }
printf 'domain: Demo Operator\ntype: 2\nrootcert: %s\n\ndomain: Untrusted\ntype: 4\n' "$(demo_der64 "$v/root.pem")" \
  > "$J2ME_POLICY_DIR/.policy/_devdomain.txt"
demo_roots() {  # the phone's root list, with the user's switch for the demo root
  printf '[phone]\n1\\cert=%s\n1\\disabled=%s\n' "$(demo_der64 "$v/root.pem")" "$1" > "$VEXU_PLATFORM_ROOT/etc/cmseccert.ini"
}
demo_roots 0

printf 'not run here, only signed\n' > "$v/src/Game.class"
cat > "$v/manifest.txt" <<'MF'
MIDlet-Name: Signed Game
MIDlet-Vendor: Demo Games
MIDlet-Version: 1.0
MicroEdition-Profile: MIDP-2.0
MicroEdition-Configuration: CLDC-1.1
MIDlet-1: Game, , Game
MIDlet-Permissions: javax.microedition.io.Connector.http
MIDlet-Permissions-Opt: javax.microedition.io.Connector.sms
MF
(cd "$v/src" && "$VEXU_PLATFORM_ROOT/usr/SYSjava/fastjar" -cfm ../game.jar ../manifest.txt Game.class)
demo_signed_jad() {
  {
    cat "$v/manifest.txt"
    printf 'MIDlet-Jar-URL: game.jar\nMIDlet-Jar-Size: %s\n' "$(stat -c %s "$v/game.jar")"
    printf 'MIDlet-Jar-RSA-SHA1: %s\n' "$(openssl dgst -sha1 -sign "$v/signer.key" "$1" | base64 -w0)"
    printf 'MIDlet-Certificate-1-1: %s\n' "$(demo_der64 "$v/signer.pem")"
    printf 'MIDlet-Certificate-1-2: %s\n' "$(demo_der64 "$v/ca.pem")"
  } > "$v/game.jad"
}

echo "-- JAR alone: unsigned, Untrusted"
# Only the first lines; the rest of the Untrusted levels follow the same way.
"$host" verify-suite "$v/game.jar" > "$v/unsigned.txt"
head -8 "$v/unsigned.txt"
echo "-- JAR with its signed JAD"
demo_signed_jad "$v/game.jar"
"$host" verify-suite "$v/game.jar" "$v/game.jad"
echo "-- the same JAD over the JAR rebuilt with a changed class (6)"
mkdir -p "$v/changed"
printf 'not run here, only signed!\n' > "$v/changed/Game.class"
(cd "$v/changed" && "$VEXU_PLATFORM_ROOT/usr/SYSjava/fastjar" -cfm ../changed.jar ../manifest.txt Game.class)
demo_refused "$host" verify-suite "$v/changed.jar" "$v/game.jad"
echo "-- the root switched off in the phone's root list (13)"
demo_roots 1
demo_refused "$host" verify-suite "$v/game.jar" "$v/game.jad"
demo_roots 0
echo "-- signed by a certificate that is no CA, under the signer (13)"
(
  cd "$v"
  openssl req -newkey rsa:2048 -nodes -keyout forged.key -subj "/C=FI/CN=Forged" -out forged.csr 2>/dev/null
  openssl x509 -req -in forged.csr -CA signer.pem -CAkey signer.key -set_serial 9 -days 30 -out forged.pem 2>/dev/null
)
{
  grep -v '^MIDlet-Jar-RSA-SHA1\|^MIDlet-Certificate' "$v/game.jad"
  printf 'MIDlet-Jar-RSA-SHA1: %s\n' "$(openssl dgst -sha1 -sign "$v/forged.key" "$v/game.jar" | base64 -w0)"
  printf 'MIDlet-Certificate-1-1: %s\n' "$(demo_der64 "$v/forged.pem")"
  printf 'MIDlet-Certificate-1-2: %s\n' "$(demo_der64 "$v/signer.pem")"
  printf 'MIDlet-Certificate-1-3: %s\n' "$(demo_der64 "$v/ca.pem")"
} > "$v/forged.jad"
demo_refused "$host" verify-suite "$v/game.jar" "$v/forged.jad"
