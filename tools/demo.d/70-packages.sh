# The packaged forms of a suite: a .j2me.tar package holding the sample's JAD
# and JAR, and an IBP JAR wrapping a newer version of both. Each is checked as
# an install would check it, then installed as a file chosen on the phone
# through the plug-in, at the location the flags word 0x0103 names (phone
# memory): the package is unpacked first; the IBP JAR is unpacked, its JAD
# previewed, and the IBP JAR removed once its suite is installed.
echo "== packages: .j2me.tar and IBP JAR"
pkg="$sandbox/packages"
tools/make-sample-suite.sh "$pkg/v3" 3.0 > /dev/null
tar -cf "$pkg/sample.j2me.tar" -C "$pkg/v3" sample.jad sample.jar
"$host" package-check "$pkg/sample.j2me.tar"
"$host" install-local --flags 0x0103 "$pkg/sample.j2me.tar"
read -r pkg_jar pkg_jad < <(tools/make-sample-suite.sh "$pkg/v4" 4.0)
"$host" ibp-jar "$pkg_jar" "$pkg_jad" "$pkg/sample-ibp.jar"
"$host" install-local --flags 0x0103 "$pkg/sample-ibp.jar"
"$host" suites
pkg_id=$(sed -n 's/^\([0-9]\{5\}\)||Sample||.*/\1/p' "$JAVA_HOME_FLASH/JAMInfo/index")
"$host" remove "$((10#$pkg_id))"
