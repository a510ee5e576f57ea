# Sourced with a directory: points the platform root and every storage and
# Java-home variable into it, so the library works on a private phone tree.
#   . tools/sandbox-env.sh /tmp/phone
sandbox_root=${1:?usage: . tools/sandbox-env.sh DIR}
mkdir -p "$sandbox_root"
sandbox_root=$(cd "$sandbox_root" && pwd)
export VEXU_PLATFORM_ROOT="$sandbox_root"
export TQ_DATA_VISIBLE="$sandbox_root/diska/.system/data"
export JAVA_HOME_FLASH="$sandbox_root/diska/.system/java"
export JAVA_HOME_PRELOAD="$sandbox_root/diska/.preload"
export CARD1_MOUNT_PATH="$sandbox_root/mmc/mmca1"
export JAVA_HOME_CARD1="$sandbox_root/mmc/mmca1/.system/java"
export CARD2_MOUNT_PATH="$sandbox_root/mmc/mmcb1"
export JAVA_HOME_CARD2="$sandbox_root/mmc/mmcb1/.system/java"
export MEGASIM1_MOUNT_PATH="$sandbox_root/mmc/megasim1"
export JAVA_HOME_MEGASIM1="$sandbox_root/mmc/megasim1/.system/java"
export J2ME_SECURITY_DIR="$sandbox_root/kavlocal/download/java"
export J2ME_POLICY_DIR="$sandbox_root/usr/SYSjava"
export MIDP_SYSDIR="$sandbox_root/kavlocal/download/java/sys"
export KAV_LOCAL_APP_WRITE_PATH="$sandbox_root/kavlocal/download/"
mkdir -p "$sandbox_root/etc" "$sandbox_root/tmp" "$sandbox_root/usr/SYSjava" "$J2ME_SECURITY_DIR" \
         "$sandbox_root/diska/.system" "$sandbox_root/mmc/mmca1/.system" "$sandbox_root/mmc/megasim1/.system"
if [ ! -e "$sandbox_root/usr/SYSjava/fastjar" ] && command -v fastjar >/dev/null 2>&1; then
  ln -s "$(command -v fastjar)" "$sandbox_root/usr/SYSjava/fastjar"
fi
[ -f "$sandbox_root/etc/tapi.ini" ] || printf '[General]\nimei=356938035643809\n' > "$sandbox_root/etc/tapi.ini"
# The phone's own pictures that the screens load, once tools/phone-images is
# built (in $VEXU_BUILD_DIR, by default the demo's build-demo).
sandbox_images="${VEXU_BUILD_DIR:-build-demo}/tools/vexu-phone-images"
case "$sandbox_images" in /*) ;; *) sandbox_images="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/$sandbox_images" ;; esac
if [ -x "$sandbox_images" ]; then
  "$sandbox_images" "$sandbox_root" > /dev/null
else
  echo "sandbox-env: $sandbox_images is not built: the screens will lack the phone's pictures" >&2
fi
# Moves and the factory preload work on the phone's trees as its "kav" (user
# 2000, group 233). Made by root, the sandbox is opened to that identity: its
# root and /tmp as on the phone, and the stand-ins' state (etc) writable for
# kav's group, new files included (the directory passes its group on, the
# file-creation mask leaves new files group-writable). vexu-host hands the
# trees themselves (diska, mmc, kavlocal) to kav before a move or the preload.
if [ "$(id -u)" = 0 ]; then
  chmod 0755 "$sandbox_root"
  chmod 1777 "$sandbox_root/tmp"
  chgrp -R 233 "$sandbox_root/etc"
  chmod 2775 "$sandbox_root/etc"
  chmod -R g+w "$sandbox_root/etc"
  umask 0002
fi
