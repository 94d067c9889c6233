/*
 * Gives the count while port 0 is open, otherwise 0; the manager's definition opens just port 1,
 * so the result is 0.
 */
#include "devices/box/xhwThing.h"

int CxhwThing::Size() const
{
    return xhwThingIsOpen(0) ? Count() : 0;
}
