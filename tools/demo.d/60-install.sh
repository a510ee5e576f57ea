# The main job: a sample suite built by tools/make-sample-suite.sh (a JAD with
# a push entry) installed through the plug-in with the push daemon running,
# offered for launch, listed, updated and removed.
echo "== install, update and removal of a sample suite"
sample="$sandbox/samples"
read -r v1_jar v1_jad < <(tools/make-sample-suite.sh "$sample/v1" 1.0)
read -r v2_jar v2_jad < <(tools/make-sample-suite.sh "$sample/v2" 2.0)
# Through the plug-in, as the application manager installs. Without a
# location and with neither card in (so that there is no device to choose):
# the unsigned-suite question, the folder and the push charges are answered
# with the left soft key, and so is the launch offer that follows.
printf 'x' > "$sandbox/no-card"
CARD1_MOUNT_PATH="$sandbox/no-card" MEGASIM1_MOUNT_PATH="$sandbox/no-card" "$host" install "$v1_jar" "$v1_jad"
"$host" suites
"$host" apps
# The update (the location given: nothing asked) keeps the suite's ID, its
# data and its main-menu entry.
"$host" install --silent "$v2_jar" "$v2_jad"
sample_id=$(sed -n 's/^\([0-9]\{5\}\)||Sample||.*/\1/p' "$JAVA_HOME_FLASH/JAMInfo/index")
"$host" remove "$((10#$sample_id))"
"$host" suites
