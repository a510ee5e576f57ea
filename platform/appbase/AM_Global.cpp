#include "AM_Global.h"
