/*
 * Makes a private directory in two steps: the fixed parent is created or checked first, then
 * mkdtemp makes a uniquely named child in it. The order matters, because whoever controls the
 * parent could replace the child.
 */
#include "preview/J2ME_VEXU_TempDir.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "VexuPlatform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const TEMP_PARENT = "/tmp/.vexutmp";

}  // namespace

int J2ME_VEXU_MakeTempDir(QString& dir)
{
    const QString parent = VexuPlatform::path(QLatin1String(TEMP_PARENT));
    const QByteArray parentBytes = QFile::encodeName(parent);
    // Makes just the directories above the parent, so that mkdir below creates the parent itself
    // with mode 0700.
    QDir().mkpath(QFileInfo(parent).path());
    if (mkdir(parentBytes.constData(), 0700) != 0 && errno != EEXIST) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't create tmp dir %s!\n", parentBytes.constData());
        return J2ME_VEXU_ERR_IO;
    }
    struct stat st {};
    // EEXIST was accepted above whatever the existing entry is. lstat looks at a link itself, not
    // at its target.
    if (lstat(parentBytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Refusing tmp dir %s: not a directory of our own\n", parentBytes.constData());
        return J2ME_VEXU_ERR_IO;
    }
    // An existing parent with mode 0755 gives 055 here and is tightened to 0700.
    if ((st.st_mode & 077) != 0 && chmod(parentBytes.constData(), 0700) != 0)
        return J2ME_VEXU_ERR_IO;

    // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
    QByteArray pattern = parentBytes + "/ranXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't create tmp dir %s!\n", pattern.constData());
        return J2ME_VEXU_ERR_IO;
    }
    dir = QFile::decodeName(pattern);
    return 0;
}
