#include "football/unlock_fields.h"

#include "football/user_data.h"

u8 unlGetField85() {
    const u8* u = dbUserDataRecord();
    return u ? u8(u[85] & 0xf) : 0;
}
