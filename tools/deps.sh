# Sourced by the build scripts: installs the Debian packages the build needs
# when any is missing (libguava-java: real JARs under /usr/share/java for the
# checker and JAR tests).
vexu_packages="cmake ninja-build g++ binutils qt6-base-dev libssl-dev openssl libgtest-dev fastjar zlib1g-dev libdeflate-dev libbenchmark-dev libguava-java"
vexu_missing=""
for p in $vexu_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || vexu_missing="$vexu_missing $p"
done
if [ -n "$vexu_missing" ]; then
  echo "installing:$vexu_missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y $vexu_missing || { apt-get update && apt-get install -y $vexu_missing; } || exit 1
fi
