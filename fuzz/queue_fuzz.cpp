// The over-the-air report queue (AuxFile.dat): loading gives the file's
// whole items in order, each of which encodes back to its own bytes; every
// operation on the file gives one of its codes; and an item added is in the
// new file, which holds whole items only.
#include "FuzzTarget.h"

#include "PhoneTree.h"

#include "store/J2ME_VEXU_AuxQueue.h"

namespace {

QByteArray encoded(const QList<auxDataItem>& items)
{
    QByteArray out;
    for (const auxDataItem& item : items)
        out += J2ME_VEXU_Aux_EncodeItem(item);
    return out;
}

// The whole items at the start of the bytes, each checked against its bytes.
QList<auxDataItem> decodeAll(const QByteArray& bytes, qsizetype& offset)
{
    QList<auxDataItem> items;
    offset = 0;
    auxDataItem item;
    qsizetype at = offset;
    while (at < bytes.size() && J2ME_VEXU_Aux_DecodeItem(bytes, at, item)) {
        VEXU_FUZZ_CHECK(at > offset && at <= bytes.size());
        const QByteArray own = bytes.mid(offset, at - offset);
        const QByteArray again = J2ME_VEXU_Aux_EncodeItem(item);
        // An empty text may be stored as 0xFFFFFFFF; written back it is 0.
        if (!own.contains("\xff\xff\xff\xff")) {
            VEXU_FUZZ_CHECK(again == own);
        }
        qsizetype from = 0;
        auxDataItem back;
        VEXU_FUZZ_CHECK(J2ME_VEXU_Aux_DecodeItem(again, from, back) && from == again.size());
        VEXU_FUZZ_CHECK(J2ME_VEXU_Aux_EncodeItem(back) == again);
        items.append(item);
        offset = at;
        item = auxDataItem();
    }
    return items;
}

int operate(int op, const QString& name)
{
    int result = 900, times = 20;
    return J2ME_VEXU_Aux_Item_Operation(op, VEXU_AUX_TYPE_INSTALL, 1, "/j.jad", "http://o/j.jad", "http://o/j.jar",
                                        4096, name, "Acme", "http://o/notify", result, times);
}

}  // namespace

VEXU_FUZZ_TARGET(queue)
{
    const QByteArray bytes = vexuFuzzBytes(data, size);
    const QString path = vexuFuzzTree().javaHomeFlash() + "/" VEXU_AUX_FILE_NAME;
    vexuFuzzWrite(path, bytes);
    qsizetype end = 0;
    const QList<auxDataItem> whole = decodeAll(bytes, end);

    QList<auxDataItem> loaded;
    const int load = J2ME_VEXU_Aux_Load(loaded, VEXU_AUX_OP_QUERY);
    VEXU_FUZZ_CHECK(load == 0 || load == -1);
    if (load == 0 && bytes.size() < VEXU_AUX_FILE_LIMIT) {
        VEXU_FUZZ_CHECK(encoded(loaded) == encoded(whole));
    }

    vexuFuzzWrite(path, bytes);
    QList<QString> listed;
    const int list = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_INSTALL, 1, listed);
    VEXU_FUZZ_CHECK(list == VEXU_AUX_DONE || list == VEXU_AUX_FAILED);
    VEXU_FUZZ_CHECK(listed.size() % 4 == 0);

    const int ops[] = {VEXU_AUX_OP_REMOVE, VEXU_AUX_OP_QUERY, VEXU_AUX_OP_DECREASE, VEXU_AUX_OP_ADD};
    for (int op : ops) {
        vexuFuzzWrite(path, bytes);
        const int result = operate(op, QStringLiteral("Racer"));
        VEXU_FUZZ_CHECK(result == VEXU_AUX_DONE || result == VEXU_AUX_FAILED || result == VEXU_AUX_NOT_FOUND ||
                        result == VEXU_AUX_FOUND || result == VEXU_AUX_QUERY_MISSING);
        if (op == VEXU_AUX_OP_ADD && result == VEXU_AUX_DONE) {
            const QByteArray written = PhoneTree::readFile(path);
            qsizetype offset = 0;
            decodeAll(written, offset);
            VEXU_FUZZ_CHECK(offset == written.size());
            VEXU_FUZZ_CHECK(operate(VEXU_AUX_OP_QUERY, QStringLiteral("Racer")) == VEXU_AUX_FOUND);
        }
    }
}
