/*
 * Supplies the fixed count 2 behind the GUI's own declaration.
 */
#include "app/gumThingCount.h"

int gumThingCount()
{
    return 2;
}
