#include "devices/box/xhwThing.h"

namespace {

// A namesake of file scope is no crossing.
int Size()
{
    return 1;
}

} // namespace

bool xhwThingIsOpen(int port)
{
    return port == Size();
}

int CxhwThing::Count() const
{
    return 3;
}
