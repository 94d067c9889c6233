#pragma once

// Declared here, defined in the manager: a call from the box runs up.
bool xhwThingIsOpen(int port);

class CxhwThing
{
public:
    int Count() const;
    // Defined in this folder: no crossing.
    int Size() const;
    // Defined inline: no crossing.
    int Twice() const { return 2 * Size(); }
};
