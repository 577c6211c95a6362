#include "net/usb_link.h"

void usblFrame() {}
