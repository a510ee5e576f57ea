#ifndef ZKEYDEF_H
#define ZKEYDEF_H

#include <Qt>

// Key codes of the phone's keypad as the toolkit delivers them to
// keyPressEvent. The phone's toolkit numbers its special keys from 0x1000
// (Return 0x1004, Up 0x1013, Right 0x1014, F3 0x1032, ...); on Qt 6 the same
// keys live at 0x01000000 + the low bits, so each is given here by Qt's
// name. The end (red) key keeps the phone's own code; the soft keys use Qt's
// context keys.
enum ZKeyCode {
    Z_KEY_END = 0x1031,
    Z_KEY_SOFT_LEFT = Qt::Key_Context1,
    Z_KEY_SOFT_RIGHT = Qt::Key_Context2,
    Z_KEY_CLEAR = Qt::Key_Backspace,  // the phone's C key (0x1003)
    Z_KEY_RETURN = Qt::Key_Return,    // the centre (select) key (0x1004)
    Z_KEY_UP = Qt::Key_Up,            // 0x1013
    Z_KEY_DOWN = Qt::Key_Down,        // 0x1015
    Z_KEY_LEFT = Qt::Key_Left,        // 0x1012
    Z_KEY_RIGHT = Qt::Key_Right,      // 0x1014
    Z_KEY_F3 = Qt::Key_F3,            // 0x1032
};

#endif
