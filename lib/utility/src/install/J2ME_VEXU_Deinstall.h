#ifndef J2ME_VEXU_DEINSTALL_H
#define J2ME_VEXU_DEINSTALL_H

// Removes one installed suite: its directory, its index line, its push
// entries, with a delete report queued. With flag bit 0 clear the running
// suite is refused (-5). 0 or a negative code.
int J2ME_VEXU_Deinstall(int suiteId, int flags);

#endif
