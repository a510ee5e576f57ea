#ifndef ZKEYDEF_H
#define ZKEYDEF_H

#include <Qt>

// Key codes of the phone's keypad as the toolkit delivers them to
// keyPressEvent. The end (red) key keeps the phone's own code; the soft keys
// use Qt's context keys.
enum ZKeyCode {
    Z_KEY_END = 0x1031,
    Z_KEY_SOFT_LEFT = Qt::Key_Context1,
    Z_KEY_SOFT_RIGHT = Qt::Key_Context2,
};

#endif
