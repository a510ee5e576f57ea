# A signed suite: a suite signed with the verification demo's signer (whose
# root is in the sandbox's device policy, so it installs trusted), installed
# through the plug-in; the domain and permissions it got, every screen and
# dialog rendered for it, and its removal.
echo "== a signed suite: install, domain and permissions, screens, removal"
signed="$sandbox/signed"
mkdir -p "$signed/src/META-INF" "$signed/src/icons"
printf '\x89PNG\r\n\x1a\n' > "$signed/src/icons/signed.png"
cat > "$signed/src/META-INF/MANIFEST.MF" <<'MF'
MIDlet-Name: Signed Sample
MIDlet-Vendor: Demo Games
MIDlet-Version: 1.0
MIDlet-1: Signed Sample, /icons/signed.png, com.demo.Signed
MIDlet-Permissions: javax.microedition.io.Connector.http
MIDlet-Permissions-Opt: javax.microedition.io.Connector.sms
MicroEdition-Profile: MIDP-2.0
MicroEdition-Configuration: CLDC-1.1
MF
(cd "$signed/src" && "$VEXU_PLATFORM_ROOT/usr/SYSjava/fastjar" -cfm ../signed.jar META-INF/MANIFEST.MF icons)
{
  cat "$signed/src/META-INF/MANIFEST.MF"
  printf 'MIDlet-Jar-URL: http://example.com/signed.jar\nMIDlet-Jar-Size: %s\n' "$(stat -c %s "$signed/signed.jar")"
  printf 'MIDlet-Jar-RSA-SHA1: %s\n' "$(openssl dgst -sha1 -sign "$v/signer.key" "$signed/signed.jar" | base64 -w0)"
  printf 'MIDlet-Certificate-1-1: %s\n' "$(demo_der64 "$v/signer.pem")"
  printf 'MIDlet-Certificate-1-2: %s\n' "$(demo_der64 "$v/ca.pem")"
} > "$signed/signed.jad"
echo "-- install on the phone memory"
"$host" install --device 1 "$signed/signed.jar" "$signed/signed.jad"
signed_id=$(demo_suite_id "Signed Sample")
echo "-- its domain and permissions"
"$host" registry-query "$signed_id" security
"$host" permissions "$signed_id"
echo "-- its screens and dialogs, rendered"
"$host" screenshots "$sandbox/screenshots" "$signed_id"
echo "-- removal"
"$host" remove "$signed_id"
"$host" apps
