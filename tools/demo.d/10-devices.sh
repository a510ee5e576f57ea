# Storage devices of the sandbox: ID ranges, roots, Java homes, mount state, free space.
echo "== devices"
"$host" devices
"$host" need-space 50000
