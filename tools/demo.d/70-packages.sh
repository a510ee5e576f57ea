# The packaged forms of a suite: a .j2me.tar package holding the sample's JAD
# and JAR, and an IBP JAR wrapping both, each built from the sample suite and
# checked as an install would check it.
echo "== packages: .j2me.tar and IBP JAR"
pkg="$sandbox/packages"
read -r pkg_jar pkg_jad < <(tools/make-sample-suite.sh "$pkg/src" 3.0)
tar -cf "$pkg/sample.j2me.tar" -C "$pkg/src" sample.jad sample.jar
"$host" package-check "$pkg/sample.j2me.tar"
"$host" ibp-jar "$pkg_jar" "$pkg_jad" "$pkg/sample-ibp.jar"
