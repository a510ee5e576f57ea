// Permission definitions, as the text lines of a domain's record and as the
// Base64 levels of a saved one: the set is always built, its current levels
// are its defaults, text gives only the levels a definition can name (a
// permission granted exactly when its default is not NEVER), and nothing is
// written past the levels into the checksum byte.
#include "FuzzTarget.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_String.h"

namespace {

using P = J2ME_SEC_Permission;

bool isDefinitionLevel(unsigned char level)
{
    return level == P::NEVER || level == P::ALLOW || level == P::BLANKET || level == P::SESSION ||
           level == P::ONE_SHOT;
}

}  // namespace

VEXU_FUZZ_TARGET(permission)
{
    const QByteArray input = vexuFuzzBytes(data, size);
    for (int mode : {0, 2}) {
        J2ME_SEC_String text(input.constData(), static_cast<int>(input.size()));
        P set(text, mode);
        VEXU_FUZZ_CHECK(set.status == 0);
        if (set.status != 0)
            continue;
        for (int i = 0; i < P::numPermission; ++i) {
            VEXU_FUZZ_CHECK(set.curr[i] == set.dflt[i]);
            if (mode == 0) {
                VEXU_FUZZ_CHECK(isDefinitionLevel(set.record[i]));
                VEXU_FUZZ_CHECK(isDefinitionLevel(set.dflt[i]));
                VEXU_FUZZ_CHECK((set.record[i] == P::NEVER) == (set.dflt[i] == P::NEVER));
            }
        }
        VEXU_FUZZ_CHECK(set.record[159] == 0);
    }
}
