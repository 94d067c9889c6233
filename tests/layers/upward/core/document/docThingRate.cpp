/*
 * Passes the size 4 on as the rate, joining two headers' declarations.
 */
#include "data/docThing.h"
#include "devices/box/xhwThing.h"

int docThingSize()
{
    return 4;
}

int xhwThingRate()
{
    return docThingSize();
}
