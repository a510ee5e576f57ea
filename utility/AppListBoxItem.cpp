/*
 * Keeps a row's id and flag; the list argument goes unused.
 */
#include "AppListBoxItem.h"

AppListBoxItem::AppListBoxItem(int id, bool flag, ZListBox* list)
    : ZListBoxItem(nullptr, QString())
    , id_(id)
    , flag_(flag)
{
    (void)list;
}

AppListBoxItem::~AppListBoxItem() = default;
