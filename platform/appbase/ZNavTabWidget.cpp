/*
 * Passes construction on to QTabWidget, which supplies all the tab behaviour.
 */
#include "ZNavTabWidget.h"

ZNavTabWidget::ZNavTabWidget(QWidget* parent, const char* name, int widgetClass)
    : QTabWidget(parent)
{
    (void)widgetClass;
    if (name)
        setObjectName(QString::fromLatin1(name));
}
