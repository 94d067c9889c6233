/*
 * Repeats on the GUI's side a declaration from common/gumThing.h.
 */
#pragma once

int gumThingCount();
