// A caller of the exported interface table's registry forms, linked with
// libvexu.so alone: it links only when the library exports those forms.
// Prints what each form gives for the suite ID of its argument.
#include "store/J2ME_VEXU_RegistryQueries.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int suiteId = std::atoi(argv[1]);

    QString jarPath, jadPath;
    int flag = -1, heapSize = -1;
    const int simple = J2ME_VEXU_GetSimpleRegistry(suiteId, jarPath, jadPath, flag, heapSize);
    std::printf("simple %d flag %d heap %d jar %s\n", simple, flag, heapSize, qPrintable(jarPath));

    QString permPath, suiteIcon;
    int count = -1;
    flag = -1;
    QList<J2ME_VEXU_MidletInfo> midlets;
    const int full = J2ME_VEXU_GetRegistry_New(suiteId, jarPath, jadPath, permPath, suiteIcon, flag, count, midlets);
    std::printf("full %d flag %d count %d", full, flag, count);
    for (const J2ME_VEXU_MidletInfo& m : midlets)
        std::printf(" [%s|%s]", qPrintable(m.name), qPrintable(m.className));
    std::printf("\n");
    return 0;
}
