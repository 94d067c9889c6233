#pragma once

// Declared here, defined in the manager: a call from the box runs up.
bool xhwThingIsOpen(int port);

// Declared here, defined in the document: the devices call up into the model.
int xhwThingRate();

class CxhwThing
{
public:
    int Count() const;
    // Defined in this folder: no crossing.
    int Size() const;
    // Defined inline: no crossing.
    int Twice() const { return 2 * Size(); }
};
