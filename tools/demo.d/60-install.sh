# The main job: a sample suite built by tools/make-sample-suite.sh (a JAD with
# a push entry) installed with the push daemon running, listed, updated and
# removed.
echo "== install, update and removal of a sample suite"
sample="$sandbox/samples"
read -r v1_jar v1_jad < <(tools/make-sample-suite.sh "$sample/v1" 1.0)
read -r v2_jar v2_jad < <(tools/make-sample-suite.sh "$sample/v2" 2.0)
# Interactive: the unsigned-suite question, the push charges and the folder
# are answered with the left soft key.
"$host" install --device 1 "$v1_jar" "$v1_jad"
"$host" suites
# The update keeps the suite's ID and its data.
"$host" install --silent "$v2_jar" "$v2_jad"
sample_id=$(sed -n 's/^\([0-9]\{5\}\)||Sample||.*/\1/p' "$JAVA_HOME_FLASH/JAMInfo/index")
"$host" remove "$((10#$sample_id))"
"$host" suites
